// A fault that nothing handles, in the plug-in, the component or the host,
// ends the run at once with status 3 instead of starting a debugger or a
// dialog: it prints the exception code and address, the module it happened
// in with the function there (from the module's symbols, or those of the
// .debug file beside it), and what the run was doing.
#ifndef MORVANE_HOST_CRASH_REPORT_H
#define MORVANE_HOST_CRASH_REPORT_H

#include <cstdint>
#include <string>

namespace host {

void InstallCrashReport();

// The function at an address relative to a module's image base, from the
// COFF symbols of the file at `path`: "name+0x12"; empty when the file has
// no symbol there.
std::string FunctionAt(const std::wstring& path, uint32_t relativeAddress);

}  // namespace host

#endif
