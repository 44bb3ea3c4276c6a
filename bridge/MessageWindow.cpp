/*
 * Registers a window class and creates a message-only window of it.
 */
#include "MessageWindow.h"

namespace bridge {

HWND CreateMessageWindow(const char* className, WNDPROC procedure, void* owner) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    // The owner is stored after creation, so the procedure finds null there for the messages sent
    // while the window is being created.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return window;
}

}  // namespace bridge
