/*
 * Keeps the page's timers on a clock of its own and runs them by moving that clock to the earliest
 * due time instead of waiting. A timer has two halves under one id: its schedule in timers_, and
 * its callback with the arguments in an array in the engine's stash, where the garbage collector
 * can see it. The page's functions find the PageTimers object through a stashed pointer that they
 * use without a check, so Install has to come before page code calls them. Run takes the halves
 * together again and makes the call.
 */
#include "PageTimers.h"

#include "PageErrors.h"

#include <cmath>

namespace host {

namespace {

const char StashTimers[] = "timers";
const char StashTimerCalls[] = "timerCalls";

// As browsers do: a timer set more than five levels deep waits at least
// 4 ms.
double NestedDelay(double delayMs, int nesting) { return nesting > 5 && delayMs < 4 ? 4 : delayMs; }

PageTimers& Timers(duk_context* context) {
    return *static_cast<PageTimers*>(PageRuntime::StashedPointer(context, StashTimers));
}

// The timer's id, or 0 when the host could not keep it.
uint32_t AddTimer(duk_context* context, double delay, bool repeat) {
    // The place stays on the stack until Add has copied it, since the text belongs to the engine.
    PageRuntime::PushCallerPlace(context);
    const char* place = duk_get_string(context, -1);
    uint32_t id = 0;
    // A C++ exception must not cross the engine's frames. Ids start at 1, so 0 is free to report
    // the failure to SetTimer.
    try {
        id = Timers(context).Add(delay, repeat, place ? place : "");
    } catch (...) {
    }
    duk_pop(context);
    return id;
}

// setTimeout(callback, delay, ...arguments) and setInterval by the magic (1).
duk_ret_t SetTimer(duk_context* context) {
    duk_idx_t count = duk_get_top(context);
    if (count == 0)
        return ThrowPageError(context, DUK_ERR_TYPE_ERROR,
                              "setTimeout and setInterval need a function or a text to run");
    // Both conversions can run page code or throw, so they come before AddTimer: a throw then
    // leaves no timer without its call.
    double delay = count > 1 ? duk_to_number(context, 1) : 0;
    if (!duk_is_callable(context, 0))
        duk_to_string(context, 0);
    uint32_t id = AddTimer(context, delay, duk_get_current_magic(context) == 1);
    if (id == 0)
        return ThrowPageError(context, DUK_ERR_ERROR, "the host ran out of memory");
    // [ callback delay arguments... ] -> the call kept: [ callback arguments... ]
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashTimerCalls);
    duk_push_array(context);
    duk_dup(context, 0);
    duk_put_prop_index(context, -2, 0);
    // For setTimeout(f, 10, "a", "b") count is 4, and the stack indexes 2 and 3 go to slots 1 and
    // 2; the delay is left out.
    for (duk_idx_t i = 2; i < count; ++i) {
        duk_dup(context, i);
        duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(i - 1));
    }
    duk_put_prop_index(context, -2, id);
    duk_push_uint(context, id);
    return 1;
}

void Forget(duk_context* context, uint32_t id) {
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashTimerCalls);
    duk_del_prop_index(context, -1, id);
    duk_pop_2(context);
}

// clearTimeout(id) and clearInterval(id): either clears either, as in browsers.
duk_ret_t ClearTimer(duk_context* context) {
    if (!duk_is_number(context, 0))
        return 0;
    double id = duk_get_number(context, 0);
    // The range is checked before the cast, which is undefined for a double that does not fit. NaN
    // passes both comparisons but differs from its own floor, so it is refused here too.
    if (id < 1 || id > 4294967295.0 || id != std::floor(id))
        return 0;
    Timers(context).Clear(static_cast<uint32_t>(id));
    Forget(context, static_cast<uint32_t>(id));
    return 0;
}

void PutFunction(duk_context* context, const char* name, duk_c_function function, duk_idx_t arguments, int magic) {
    duk_push_c_function(context, function, arguments);
    duk_set_magic(context, -1, magic);
    duk_put_prop_string(context, -2, name);
}

}  // namespace

PageTimers::PageTimers(PageRuntime& runtime) : runtime_(runtime) {}

void PageTimers::Install() {
    duk_context* context = runtime_.Context();
    runtime_.StashPointer(StashTimers, this);
    duk_push_global_stash(context);
    duk_push_object(context);
    duk_put_prop_string(context, -2, StashTimerCalls);
    duk_pop(context);
    duk_push_global_object(context);
    PutFunction(context, "setTimeout", SetTimer, DUK_VARARGS, 0);
    PutFunction(context, "setInterval", SetTimer, DUK_VARARGS, 1);
    PutFunction(context, "clearTimeout", ClearTimer, 1, 0);
    PutFunction(context, "clearInterval", ClearTimer, 1, 0);
    duk_pop(context);
}

uint32_t PageTimers::Add(double delayMs, bool repeat, const std::string& place) {
    // Written as a negation so that NaN, from an undefined delay for example, becomes 0 along with
    // negative and too large values.
    if (!(delayMs >= 0) || delayMs > 2147483647.0)
        delayMs = 0;
    // nesting_ is the level of the timer now running, 0 outside one. In a chain of zero delays the
    // levels 1 to 5 wait 0 ms and the sixth waits 4 ms.
    int nesting = nesting_ + 1;
    delayMs = NestedDelay(delayMs, nesting);
    uint32_t id = nextId_++;
    timers_[id] = Timer{now_ + delayMs, delayMs, repeat, nesting, place};
    return id;
}

// Drops the schedule alone; ClearTimer also drops the kept call.
void PageTimers::Clear(uint32_t id) { timers_.erase(id); }

size_t PageTimers::Pending() const { return timers_.size(); }

// First by id, so the one set earliest, which need not be the next one due.
std::string PageTimers::FirstPendingPlace() const {
    return timers_.empty() ? std::string() : timers_.begin()->second.place;
}

bool PageTimers::Run(double limitMs) {
    duk_context* context = runtime_.Context();
    while (!timers_.empty() && !runtime_.Ended()) {
        auto next = timers_.begin();
        for (auto timer = timers_.begin(); timer != timers_.end(); ++timer)
            if (timer->second.due < next->second.due)
                next = timer;
        // Nothing has been changed yet, so a later Run with a higher limit can go on from here.
        if (next->second.due > limitMs)
            return false;
        uint32_t id = next->first;
        Timer& timer = next->second;
        now_ = timer.due;
        nesting_ = timer.nesting;
        bool repeat = timer.repeat;
        // Copied because the erase below, or a callback that clears its own interval, destroys the
        // Timer.
        std::string place = timer.place;
        if (repeat) {
            // Rescheduled before the call so that the callback can clear it. An interval of 1 ms
            // runs at 1, 2, 3, 4 and 5, then at 9, as its level has reached 6.
            ++timer.nesting;
            timer.due = now_ + NestedDelay(timer.delay, timer.nesting);
        } else {
            timers_.erase(next);
        }
        duk_push_global_stash(context);
        duk_get_prop_string(context, -1, StashTimerCalls);
        duk_get_prop_index(context, -1, id);
        duk_remove(context, -2);
        duk_remove(context, -2);
        if (!repeat)
            Forget(context, id);
        std::string where = "in a timer set at " + place;
        // Either branch leaves two values on the stack, which the pops below rely on.
        if (!duk_is_object(context, -1))
            duk_push_undefined(context);
        else
            duk_get_prop_index(context, -1, 0);
        if (duk_is_callable(context, -1)) {
            duk_push_global_object(context);
            duk_size_t count = duk_get_length(context, -3);
            // The kept array moves one place down with each argument pushed: it is at -3 for i = 1
            // and at -4 for i = 2.
            for (duk_uarridx_t i = 1; i < count; ++i)
                duk_get_prop_index(context, -2 - static_cast<duk_idx_t>(i), i);
            if (duk_pcall_method(context, static_cast<duk_idx_t>(count - 1)) != DUK_EXEC_SUCCESS)
                runtime_.ReportUncaught(-1, where.c_str());
            duk_pop(context);
        } else if (duk_is_string(context, -1)) {
            std::string source = duk_get_string(context, -1);
            duk_pop(context);
            runtime_.RunScript(source, "text of the timer set at " + place, 1);
        } else {
            duk_pop(context);
        }
        duk_pop(context);
        nesting_ = 0;
    }
    return true;
}

}  // namespace host
