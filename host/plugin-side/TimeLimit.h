// The run's time limit. The script engine asks it between bytecode
// instructions (its execution timeout check), so a page that never ends is
// stopped at the line it was running; once passed it stays passed, so no
// page code can catch the error for good. A run stuck outside the engine, in
// the plug-in or the component, is ended by a watchdog a little later.
#ifndef MORVANE_HOST_TIME_LIMIT_H
#define MORVANE_HOST_TIME_LIMIT_H

#include <chrono>

extern "C" int MorvaneTimeLimitPassed(void* timeLimit);

namespace host {

class TimeLimit {
public:
    // Starts now.
    explicit TimeLimit(unsigned seconds);
    virtual ~TimeLimit() = default;

    virtual bool Passed();
    unsigned Seconds() const;

    // Whether the engine is to stop the page's code: past the limit, or
    // once the run has been ended for another reason.
    virtual bool StopsPage();
    void StopPage();

    // After the limit and a grace of a few seconds, prints where the run
    // was, closes the output (PageOutput::CloseAbruptly) and ends the
    // process with status 3.
    void StartWatchdog();

private:
    unsigned seconds_;
    std::chrono::steady_clock::time_point end_;
    bool passed_ = false;
    bool stopped_ = false;
};

}  // namespace host

#endif
