/*
 * Turns the measurements of one thunk call into a readable fault and passes it to the current
 * report function. ConventionFault compares the popped bytes and the register bits with what the
 * convention demands and returns an empty string when both agree. The report function is
 * process-wide state, and by default it ends the process.
 */
#include "ConventionCheck.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace host {

namespace {

// Flushes by hand, since neither way of ending runs the normal exit steps.
void EndAsACrash(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "host: %s\n", message.c_str());
    std::fflush(stderr);
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 3);
#endif
    std::_Exit(3);
}

ConventionFaultReport currentReport = EndAsACrash;

std::string Bytes(int32_t count) {
    if (count == 0)
        return "none";
    return std::to_string(count) + (count == 1 || count == -1 ? " byte" : " bytes");
}

std::string ChangedRegisters(uint32_t changed) {
    static const struct {
        KeptRegister bit;
        const char* name;
    } registers[] = {{KeptEbx, "EBX"}, {KeptEsi, "ESI"}, {KeptEdi, "EDI"}, {KeptEbp, "EBP"}};
    std::string names;
    for (const auto& r : registers) {
        if (!(changed & r.bit))
            continue;
        // True when no higher register bit is set, which picks the joining word: for changed = 7
        // the result is "EBX, ESI and EDI", for 5 "EBX and EDI".
        bool last = (changed & ~((r.bit << 1) - 1)) == 0;
        names += names.empty() ? "" : (last ? " and " : ", ");
        names += r.name;
    }
    return names + ", which it must keep";
}

}  // namespace

std::string ConventionFault(const char* name, const ThunkCall& call, int32_t expectedPop) {
    std::string fault;
    if (call.popped != expectedPop) {
        if (call.popped >= 0)
            fault = std::string(name) + " popped " + Bytes(call.popped) + " of the caller's arguments";
        else
            fault = std::string(name) + " left " + Bytes(-call.popped) + " more on the caller's stack";
        fault += expectedPop == 0 ? "; it must pop none" : "; it must pop its " + Bytes(expectedPop);
    }
    if (call.changed != 0) {
        fault += fault.empty() ? std::string(name) + " changed " : ", and changed ";
        fault += ChangedRegisters(call.changed);
    }
    return fault;
}

void SetConventionFaultReport(ConventionFaultReport report) { currentReport = report ? report : EndAsACrash; }

void ReportConventionFault(const std::string& message) { currentReport(message); }

}  // namespace host
