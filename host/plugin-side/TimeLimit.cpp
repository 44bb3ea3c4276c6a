/*
 * Holds a deadline on the steady clock, which changes to the system time do not move. The engine's
 * C callback polls it through StopsPage, while a separate thread sleeps past the deadline and ends
 * the process if it is still running.
 */
#include "TimeLimit.h"

#include "PageOutput.h"
#include "RunActivity.h"
#include "RunStatus.h"

#include <windows.h>

#include <cstdio>

extern "C" int MorvaneTimeLimitPassed(void* timeLimit) {
    return timeLimit && static_cast<host::TimeLimit*>(timeLimit)->StopsPage();
}

namespace host {

namespace {

const unsigned GraceSeconds = 5;

DWORD WINAPI Watch(void* parameter) {
    auto* limit = static_cast<TimeLimit*>(parameter);
    // With a limit of 30 s this wakes after 35 s, leaving the engine's own check time to stop the
    // page first.
    Sleep((limit->Seconds() + GraceSeconds) * 1000);
    std::fflush(stdout);
    std::fprintf(stderr, "host: TIME LIMIT: the run took longer than %u s (--timeout) and is stuck outside the page's script\n",
                 limit->Seconds());
    WriteRunActivities(stderr);
    char why[100];
    std::snprintf(why, sizeof why, "the run took longer than %u s (--timeout) and was stuck outside the page's script",
                  limit->Seconds());
    PageOutput::CloseAbruptly(PageOutput::AbruptEnd::TimeLimit, why);
    TerminateProcess(GetCurrentProcess(), RunCrashed);
    return 0;
}

}  // namespace

TimeLimit::TimeLimit(unsigned seconds)
    : seconds_(seconds), end_(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {}

bool TimeLimit::Passed() {
    if (!passed_ && std::chrono::steady_clock::now() >= end_)
        passed_ = true;
    return passed_;
}

unsigned TimeLimit::Seconds() const { return seconds_; }

bool TimeLimit::StopsPage() { return stopped_ || Passed(); }

void TimeLimit::StopPage() { stopped_ = true; }

// The thread keeps using this object after its sleep, so the object must live as long as the
// process. Closing the handle does not stop the thread.
void TimeLimit::StartWatchdog() {
    HANDLE thread = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
    if (thread)
        CloseHandle(thread);
}

}  // namespace host
