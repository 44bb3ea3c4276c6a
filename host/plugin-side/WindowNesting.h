// Whether the window system still runs a window procedure at the current
// depth of nested messages. Wine runs window procedures nested only so deep
// on one thread; a message sent past that is answered 0 and its procedure
// never runs, which would drop a component message, and the page's callback
// with it, without a word. A message-only window of the host's own tells it
// before the component's message is sent.
#ifndef MORVANE_HOST_WINDOW_NESTING_H
#define MORVANE_HOST_WINDOW_NESTING_H

#include <windows.h>

namespace host {

class WindowNesting {
public:
    WindowNesting();
    virtual ~WindowNesting();
    WindowNesting(const WindowNesting&) = delete;
    WindowNesting& operator=(const WindowNesting&) = delete;

    // Whether a message sent now on this thread reaches its window's
    // procedure.
    bool ProcedureRuns() const;

private:
    HWND probe_;
};

}  // namespace host

#endif
