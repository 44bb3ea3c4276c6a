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

// The window the browser draws the page in, the parent of every plug-in
// window, as a browser gives a plug-in a child window of its own: a child
// window's client area is exactly the rectangle given, where a top-level
// window would keep the system's least size and its frame.
const char PageClassName[] = "MorvaneHostPage";

HWND PageWindow(HINSTANCE instance) {
    static HWND page = nullptr;
    if (page && IsWindow(page))
        return page;
    WNDCLASSA pageClass = {};
    if (!GetClassInfoA(instance, PageClassName, &pageClass)) {
        pageClass.lpfnWndProc = DefWindowProcA;
        pageClass.hInstance = instance;
        pageClass.lpszClassName = PageClassName;
        RegisterClassA(&pageClass);
    }
    page = CreateWindowExA(0, PageClassName, "npMorvane host page", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                           800, 600, nullptr, nullptr, instance, nullptr);
    return page;
}

const DWORD WindowStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

}  // namespace

HostWindow::HostWindow(Procedure procedure, int width, int height) : procedure_(procedure), handle_(nullptr) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    if (!GetClassInfoA(instance, ClassName(procedure), &windowClass)) {
        windowClass.lpfnWndProc = procedure == Procedure::First ? FirstProcedure : SecondProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = ClassName(procedure);
        RegisterClassA(&windowClass);
    }
    creating = this;
    handle_ = CreateWindowExA(0, ClassName(procedure), "npMorvane host", WindowStyle, 0, 0, width, height,
                              PageWindow(instance), nullptr, instance, nullptr);
    creating = nullptr;
    if (handle_)
        Windows()[handle_] = this;
}

HostWindow::~HostWindow() { Close(); }

void HostWindow::Close() {
    if (!handle_)
        return;
    DestroyWindow(handle_);
    Windows().erase(handle_);
    handle_ = nullptr;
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
    SetWindowPos(handle_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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
