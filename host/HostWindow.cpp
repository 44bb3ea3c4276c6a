/*
 * Creates a real top-level window and records the messages that reach its procedure. Both static
 * procedures lead to Record, which finds the window's message list through a map from handle to
 * list, or through `creating` while the constructor is still inside CreateWindowExA. The map
 * points into the HostWindow, so the object must stay at its address while its window exists.
 */
#include "HostWindow.h"

#include <map>

namespace host {

namespace {

// The plug-in owns the window's GWL_USERDATA, so the host finds its own
// record of a window by handle.
std::map<HWND, std::vector<HostWindow::Message>*>& Records() {
    static std::map<HWND, std::vector<HostWindow::Message>*> records;
    return records;
}

// Messages that arrive during CreateWindow, before the handle is known.
std::vector<HostWindow::Message>* creating = nullptr;

// A window class holds one procedure, so the two procedures need two class names.
const char* ClassName(HostWindow::Procedure procedure) {
    return procedure == HostWindow::Procedure::First ? "MorvaneHostWindowFirst" : "MorvaneHostWindowSecond";
}

}  // namespace

HostWindow::HostWindow(Procedure procedure, int width, int height) : procedure_(procedure), handle_(nullptr) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    // A class is registered once per process; later windows with the same procedure find it here.
    if (!GetClassInfoA(instance, ClassName(procedure), &windowClass)) {
        windowClass.lpfnWndProc = procedure == Procedure::First ? FirstProcedure : SecondProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = ClassName(procedure);
        RegisterClassA(&windowClass);
    }
    creating = &messages_;
    handle_ = CreateWindowExA(0, ClassName(procedure), "npMorvane host", WS_OVERLAPPEDWINDOW, 0, 0, width,
                              height, nullptr, nullptr, instance, nullptr);
    // Cleared at once, so that messages for windows without a record are not added to this one.
    creating = nullptr;
    if (handle_)
        Records()[handle_] = &messages_;
}

HostWindow::~HostWindow() {
    if (handle_) {
        // Destroyed before its record is erased, so that the messages sent during destruction are
        // still recorded.
        DestroyWindow(handle_);
        Records().erase(handle_);
    }
}

HWND HostWindow::Handle() const { return handle_; }

WNDPROC HostWindow::OwnProcedure() const {
    return procedure_ == Procedure::First ? FirstProcedure : SecondProcedure;
}

// Read from the window each time, so it differs from OwnProcedure while the window is subclassed.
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
    // An exception must not travel through the system code that called the procedure, so a message
    // that cannot be stored is dropped and still answered.
    try {
        auto found = Records().find(window);
        std::vector<Message>* record = found != Records().end() ? found->second : creating;
        if (record)
            record->push_back({procedure, message, wParam, lParam});
    } catch (...) {
    }
    // A fixed answer lets a caller see that a private message came through to this procedure.
    if (message >= WM_USER)
        return UserMessageAnswer;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace host
