#include "WindowThread.h"

#include "Log.h"

#include <chrono>

namespace bridge {

namespace {

// While tasks keep coming, the window's messages still run this often.
const std::chrono::milliseconds MessagesAtLeastEvery(10);

// The processor the calling thread runs on, which it keeps from now on; 0
// when it cannot.
DWORD_PTR KeepProcessor() {
    DWORD number = GetCurrentProcessorNumber();
    if (number >= sizeof(DWORD_PTR) * 8)
        return 0;
    DWORD_PTR mask = DWORD_PTR(1) << number;
    return SetThreadAffinityMask(GetCurrentThread(), mask) ? mask : 0;
}

}  // namespace

// The thread stays on the processor it was made on, which the connections
// that wait for its answers share (ShareProcessor): handing a task to a
// thread on another processor, and its answer back, cost a wake-up each.
WindowThread::WindowThread()
    : thread_(GetCurrentThreadId()), tasksCame_(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      processor_(KeepProcessor()) {}

WindowThread::~WindowThread() { CloseHandle(tasksCame_); }

void WindowThread::Post(std::function<void()> task) {
    bool first;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first = tasks_.empty();
        tasks_.push_back(std::move(task));
    }
    if (first)
        SetEvent(tasksCame_);
}

void WindowThread::Quit() {
    DWORD thread = thread_;
    Post([thread] { PostThreadMessageA(thread, WM_QUIT, 0, 0); });
}

void WindowThread::ShareProcessor() const {
    if (processor_)
        SetThreadAffinityMask(GetCurrentThread(), processor_);
}

// A task wakes the thread straight from its wait, not through a message:
// under Wine each message costs a call to the Wine server more.
void WindowThread::Run() {
    auto messagesRan = std::chrono::steady_clock::now();
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &tasksCame_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            RunTasks();
            if (std::chrono::steady_clock::now() - messagesRan < MessagesAtLeastEvery)
                continue;
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        messagesRan = std::chrono::steady_clock::now();
    }
}

void WindowThread::RunTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // A task is the bridge's own code: what it throws ends here, never
        // in the window system's frames.
        try {
            task();
        } catch (const std::exception& error) {
            Log(std::string("the bridge failed on a task: ") + error.what());
        } catch (...) {
            Log("the bridge failed on a task");
        }
    }
}

}  // namespace bridge
