// The page's timers on a clock of the host's own: setTimeout, setInterval,
// clearTimeout and clearInterval. The clock stands still while page code
// runs and leaps to the next timer that is due, so a page that waits for a
// minute takes no minute to run. As in browsers, a delay is at least 0 ms,
// and at least 4 ms once timers have nested five deep (an interval counts
// each of its runs as one level deeper); further arguments go to the callback,
// and a text instead of a function is run as a script.
#ifndef MORVANE_HOST_PAGE_TIMERS_H
#define MORVANE_HOST_PAGE_TIMERS_H

#include "PageRuntime.h"

#include <cstdint>
#include <map>
#include <string>

namespace host {

class PageTimers {
public:
    explicit PageTimers(PageRuntime& runtime);
    virtual ~PageTimers() = default;
    PageTimers(const PageTimers&) = delete;
    PageTimers& operator=(const PageTimers&) = delete;

    virtual void Install();

    // Runs the timers in the order they fall due until none is left or the
    // next one falls due after limitMs on the page's clock; false then.
    virtual bool Run(double limitMs);
    size_t Pending() const;
    // Where the first pending timer was set, as "file:line".
    std::string FirstPendingPlace() const;

    // For the page's functions.
    uint32_t Add(double delayMs, bool repeat, const std::string& place);
    void Clear(uint32_t id);

private:
    struct Timer {
        double due;
        double delay;
        bool repeat;
        int nesting;
        std::string place;
    };
    PageRuntime& runtime_;
    double now_ = 0;
    int nesting_ = 0;
    uint32_t nextId_ = 1;
    // By id; ids grow, so equal due times run in the order they were set.
    std::map<uint32_t, Timer> timers_;
};

}  // namespace host

#endif
