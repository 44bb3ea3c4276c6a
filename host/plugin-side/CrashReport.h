// A fault that nothing handles, in the plug-in, the component or the host,
// ends the run at once with status 3 instead of starting a debugger or a
// dialog: it prints the exception code and address, the module it happened
// in with the function and source line there (from the module's symbols and
// line table, or those of the .debug file beside it), and what the run was
// doing.
#ifndef MORVANE_HOST_CRASH_REPORT_H
#define MORVANE_HOST_CRASH_REPORT_H

#include <string>

namespace host {

void InstallCrashReport();

// Ends the run at once as a crash does, for a fault or a limit of the host
// itself: "host: " and the message, what the run was doing, and with TAP the
// closing test points, status 3.
void EndRunAtHostFault(const std::string& message);

}  // namespace host

#endif
