#include "WindowThread.h"

#include "Log.h"
#include "MessageWindow.h"

namespace bridge {

namespace {

const char ClassName[] = "MorvaneBridgeTasks";
const UINT TasksMessage = WM_APP + 1;

}  // namespace

WindowThread::WindowThread() : window_(nullptr), thread_(GetCurrentThreadId()) {
    window_ = CreateMessageWindow(ClassName, Procedure, this);
}

WindowThread::~WindowThread() { DestroyWindow(window_); }

void WindowThread::Post(std::function<void()> task) {
    bool first;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first = tasks_.empty();
        tasks_.push_back(std::move(task));
    }
    if (first)
        PostMessageA(window_, TasksMessage, 0, 0);
}

void WindowThread::Quit() {
    DWORD thread = thread_;
    Post([thread] { PostThreadMessageA(thread, WM_QUIT, 0, 0); });
}

void WindowThread::Run() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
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

LRESULT CALLBACK WindowThread::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TasksMessage) {
        auto* self = reinterpret_cast<WindowThread*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self)
            self->RunTasks();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace bridge
