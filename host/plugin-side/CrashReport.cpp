/*
 * Reports a fatal fault on standard error, closes the page output and terminates the process with
 * RunCrashed. InstallCrashReport routes unhandled exceptions to ReportCrash and convention faults
 * to EndRunAtHostFault, which follow the same order: flush what was printed, write the report and
 * the run's activities, then add the closing test points. The report goes first so that it is out
 * even if a later step fails.
 */
#include "CrashReport.h"

#include "ConventionCheck.h"
#include "ModuleSymbols.h"
#include "PageOutput.h"
#include "RunActivity.h"
#include "RunStatus.h"
#include "WideText.h"
#include "Texts.h"

#include <windows.h>

#include <cstdio>

namespace host {

namespace {

// A code without a name here still shows in the report, as its number is printed beside this text.
const char* ExceptionName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "integer division by zero";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "privileged instruction";
    case EXCEPTION_BREAKPOINT:
        return "breakpoint";
    case EXCEPTION_IN_PAGE_ERROR:
        return "in-page error";
    default:
        return "exception";
    }
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    void* address = record.ExceptionAddress;
    std::fflush(stdout);
    std::fprintf(stderr, "host: CRASH: 0x%08lX (%s", static_cast<unsigned long>(record.ExceptionCode),
                 ExceptionName(record.ExceptionCode));
    // The first parameter tells the kind of access, 1 being a write, and the second the address
    // that was touched, which is not the address of the instruction printed next.
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2)
        std::fprintf(stderr, " %s 0x%08lX", record.ExceptionInformation[0] == 1 ? "writing" : "reading",
                     static_cast<unsigned long>(record.ExceptionInformation[1]));
    std::fprintf(stderr, ") at 0x%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
    MEMORY_BASIC_INFORMATION memory;
    wchar_t module[MAX_PATH];
    // For code in a loaded module the allocation base is the module's load address, which is also
    // its HMODULE. For code elsewhere, such as a heap block, no file name is found and the report
    // goes on without this part.
    if (VirtualQuery(address, &memory, sizeof memory) && memory.AllocationBase &&
        GetModuleFileNameW(static_cast<HMODULE>(memory.AllocationBase), module, MAX_PATH)) {
        std::wstring path = module;
        // The offset is independent of where the module was loaded: address 0x10001234 in a module
        // at 0x10000000 gives 0x1234, the relative form that ModuleSymbols takes.
        uint32_t offset = static_cast<uint32_t>(static_cast<char*>(address) - static_cast<char*>(memory.AllocationBase));
        std::fprintf(stderr, " in %s+0x%lX", Utf8Of(FileNameOf(path)).c_str(),
                     static_cast<unsigned long>(offset));
        // The suffix follows the whole file name, so the symbols of a.dll are looked for in
        // a.dll.debug first.
        ModuleSymbols symbols(Exists(path + L".debug") ? path + L".debug" : path);
        std::string function = symbols.FunctionAt(offset);
        std::string line = symbols.LineAt(offset);
        if (!function.empty())
            std::fprintf(stderr, ", in %s", function.c_str());
        if (!line.empty())
            std::fprintf(stderr, " at %s", line.c_str());
    }
    std::fprintf(stderr, "\n");
    WriteRunActivities(stderr);
    std::fflush(stderr);
    char why[80];
    // Just the code and its name go into the test point; the place is on standard error.
    std::snprintf(why, sizeof why, "a crash, 0x%08lX (%s); the standard error tells where",
                  static_cast<unsigned long>(record.ExceptionCode), ExceptionName(record.ExceptionCode));
    PageOutput::CloseAbruptly(PageOutput::AbruptEnd::Crash, why);
    // TerminateProcess runs no destructors or exit handlers and flushes no C streams, so all
    // output has to be flushed before it.
    TerminateProcess(GetCurrentProcess(), RunCrashed);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashReport() {
    // Without these flags Windows could show an error dialog and hold the run until someone closed
    // it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(ReportCrash);
    // A convention fault ends the run as a crash would, at the call that made
    // it instead of wherever the corrupted frame later fails.
    SetConventionFaultReport(EndRunAtHostFault);
}

// Does not return to the caller; the message serves both as the line on standard error and as the
// reason in the test point.
void EndRunAtHostFault(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "host: %s\n", message.c_str());
    WriteRunActivities(stderr);
    std::fflush(stderr);
    PageOutput::CloseAbruptly(PageOutput::AbruptEnd::Crash, message.c_str());
    TerminateProcess(GetCurrentProcess(), RunCrashed);
}

}  // namespace host
