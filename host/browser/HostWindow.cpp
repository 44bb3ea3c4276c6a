/*
 * Creates a top-level window and logs the messages that reach its own procedure. The system calls
 * a static procedure with only a handle; Record turns that into the object through Windows(), or
 * through creating while CreateWindowExA runs, then logs the message, runs the observer and
 * answers. Both lookups are shared by all windows and have no lock, so the windows belong on one
 * thread.
 */
#include "HostWindow.h"

#include <map>

namespace host {

namespace {

// The plug-in owns the window's GWL_USERDATA, so the host finds its own
// window object by handle.
std::map<HWND, HostWindow*>& Windows() {
    static std::map<HWND, HostWindow*> windows;
    return windows;
}

// The window whose CreateWindow is running, before its handle is known.
HostWindow* creating = nullptr;

const char* ClassName(HostWindow::Procedure procedure) {
    return procedure == HostWindow::Procedure::First ? "MorvaneHostWindowFirst" : "MorvaneHostWindowSecond";
}

const DWORD WindowStyle = WS_OVERLAPPEDWINDOW;

// The outer size of a window whose client area is width by height, as the
// rectangle a browser gives a plug-in is its client area.
SIZE OuterSize(int width, int height) {
    // AdjustWindowRectEx moves left and top below zero, hence the subtraction: with a frame of 8
    // pixels at left, right and bottom and 31 at the top, 480 by 120 becomes -8,-31,488,128, which
    // is 496 by 159.
    RECT rectangle = {0, 0, width, height};
    AdjustWindowRectEx(&rectangle, WindowStyle, FALSE, 0);
    return {rectangle.right - rectangle.left, rectangle.bottom - rectangle.top};
}

}  // namespace

HostWindow::HostWindow(Procedure procedure, int width, int height) : procedure_(procedure), handle_(nullptr) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    // A class stays registered after its windows are gone, so a later window with the same
    // procedure finds it here.
    if (!GetClassInfoA(instance, ClassName(procedure), &windowClass)) {
        windowClass.lpfnWndProc = procedure == Procedure::First ? FirstProcedure : SecondProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = ClassName(procedure);
        RegisterClassA(&windowClass);
    }
    // WM_NCCREATE and others arrive before CreateWindowExA returns the handle; without this they
    // would not be logged.
    creating = this;
    SIZE outer = OuterSize(width, height);
    handle_ = CreateWindowExA(0, ClassName(procedure), "npMorvane host", WindowStyle, 0, 0, outer.cx, outer.cy,
                              nullptr, nullptr, instance, nullptr);
    creating = nullptr;
    if (handle_)
        Windows()[handle_] = this;
}

HostWindow::~HostWindow() {
    if (handle_) {
        // Destroyed before it is erased, so that WM_DESTROY still finds this object and is logged.
        DestroyWindow(handle_);
        Windows().erase(handle_);
    }
}

HWND HostWindow::Handle() const { return handle_; }

WNDPROC HostWindow::OwnProcedure() const {
    return procedure_ == Procedure::First ? FirstProcedure : SecondProcedure;
}

WNDPROC HostWindow::CurrentProcedure() const {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(handle_, GWLP_WNDPROC));
}

const std::vector<HostWindow::Message>& HostWindow::Messages() const { return messages_; }

size_t HostWindow::CountOf(UINT message) const {
    size_t count = 0;
    for (const Message& received : messages_)
        count += received.message == message;
    return count;
}

void HostWindow::ForgetMessages() { messages_.clear(); }

void HostWindow::OnMessage(std::function<void(const Message&)> observer) { observer_ = std::move(observer); }

void HostWindow::Resize(int width, int height) {
    SIZE outer = OuterSize(width, height);
    SetWindowPos(handle_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK HostWindow::FirstProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Record(Procedure::First, window, message, wParam, lParam);
}

LRESULT CALLBACK HostWindow::SecondProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Record(Procedure::Second, window, message, wParam, lParam);
}

LRESULT HostWindow::Record(Procedure procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An exception must not pass through the system's message dispatch; a message that could not
    // be logged is still answered below.
    try {
        auto found = Windows().find(window);
        HostWindow* host = found != Windows().end() ? found->second : creating;
        if (host) {
            host->messages_.push_back({procedure, message, wParam, lParam});
            if (host->observer_)
                host->observer_(host->messages_.back());
        }
    } catch (...) {
    }
    if (message >= WM_USER)
        return UserMessageAnswer;
    // The default handling is needed for creation itself: WM_NCCREATE must be answered with TRUE,
    // or there is no window.
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace host
