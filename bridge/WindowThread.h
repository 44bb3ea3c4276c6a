// The plug-in's window thread: the thread that made the plug-in's windows
// and runs their messages, and with them every call into the plug-in.
// Other threads hand it work as tasks, which it runs between messages in
// the order given.
#ifndef MORVANE_BRIDGE_WINDOW_THREAD_H
#define MORVANE_BRIDGE_WINDOW_THREAD_H

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace bridge {

class WindowThread {
public:
    // Made on the thread that is to run the messages.
    WindowThread();
    virtual ~WindowThread();
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    // From any thread: the task runs on the window thread.
    void Post(std::function<void()> task);
    // From any thread: Run returns once the tasks posted before are done.
    void Quit();
    // Runs messages and tasks until Quit.
    void Run();
    // From a thread that waits on the window thread's answers: it runs on
    // the window thread's processor from now on.
    void ShareProcessor() const;

private:
    void RunTasks();

    DWORD thread_;
    // Set when a task comes to an empty queue.
    HANDLE tasksCame_;
    const DWORD_PTR processor_;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace bridge

#endif
