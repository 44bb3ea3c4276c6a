// Window classes and windows as a table inside the process. A handle is a
// number that is never given out twice, so a handle kept past DestroyWindow
// finds nothing instead of another window.
#include <WindowTableControl.h>
#include <strings.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Names compare without regard to case, and a lookup by a plain text makes
// no string of it.
struct NoCase {
    using is_transparent = void;
    static const char* Text(const std::string& text) { return text.c_str(); }
    static const char* Text(const char* text) { return text; }
    template <typename Left, typename Right>
    bool operator()(const Left& left, const Right& right) const {
        return strcasecmp(Text(left), Text(right)) < 0;
    }
};

struct Window {
    WNDPROC procedure;
    LONG userData;
    int x, y, width, height;
    bool destroying;
    bool refusesProperties;
    std::map<std::string, HANDLE, NoCase> properties;
};

std::map<std::string, WNDPROC, NoCase>& Classes() {
    static std::map<std::string, WNDPROC, NoCase> classes;
    return classes;
}

// The live windows in a flat table: a process has a handful, and a walk
// over them is cheaper than any tree, so that the layer costs the plug-in's
// hot paths little more than the system's own lookup. Each window keeps its
// place in memory while others come and go.
struct LiveWindow {
    HWND handle;
    std::unique_ptr<Window> window;
};

std::vector<LiveWindow>& Windows() {
    static std::vector<LiveWindow> windows;
    return windows;
}

Window* Find(HWND handle) {
    for (const LiveWindow& live : Windows()) {
        if (live.handle == handle) return live.window.get();
    }
    return nullptr;
}

void Forget(HWND handle) {
    std::vector<LiveWindow>& windows = Windows();
    for (auto live = windows.begin(); live != windows.end(); ++live) {
        if (live->handle == handle) {
            windows.erase(live);
            return;
        }
    }
}

// Handles start high and step by 16 so that they look like nothing else.
HWND NewHandle() {
    static uintptr_t last = 0x10000;
    last += 16;
    return reinterpret_cast<HWND>(last);
}

// The window's current procedure is looked up at each message: a procedure
// may replace it, or destroy the window, while it runs.
LRESULT Deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* window = Find(handle);
    if (window == nullptr || window->procedure == nullptr) return 0;
    return window->procedure(handle, message, wParam, lParam);
}

}  // namespace

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr) return 0;
    if (!Classes().emplace(windowClass->lpszClassName, windowClass->lpfnWndProc).second) return 0;
    return static_cast<ATOM>(0xC000 + Classes().size());
}

HWND WINAPI CreateWindowA(LPCSTR className, LPCSTR, DWORD, int x, int y, int width, int height, HWND, HMENU,
                          HINSTANCE, LPVOID) {
    if (className == nullptr) return nullptr;
    const auto windowClass = Classes().find(className);
    if (windowClass == Classes().end()) return nullptr;
    const HWND handle = NewHandle();
    Windows().push_back(
        {handle, std::unique_ptr<Window>(new Window{windowClass->second, 0, x, y, width, height, false, false, {}})});
    return handle;
}

BOOL WINAPI DestroyWindow(HWND handle) {
    Window* window = Find(handle);
    if (window == nullptr || window->destroying) return FALSE;
    window->destroying = true;
    Deliver(handle, WM_DESTROY, 0, 0);
    Deliver(handle, WM_NCDESTROY, 0, 0);
    Forget(handle);
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND, int x, int y, int width, int height, UINT flags) {
    Window* window = Find(handle);
    if (window == nullptr) return FALSE;
    if (!(flags & SWP_NOMOVE)) {
        window->x = x;
        window->y = y;
    }
    if (flags & SWP_NOSIZE || (window->width == width && window->height == height)) return TRUE;
    window->width = width;
    window->height = height;
    const LPARAM size = static_cast<LPARAM>((static_cast<uint32_t>(height) & 0xffff) << 16 |
                                            (static_cast<uint32_t>(width) & 0xffff));
    Deliver(handle, WM_SIZE, SIZE_RESTORED, size);
    return TRUE;
}

LONG WINAPI GetWindowLongA(HWND handle, int index) {
    const Window* window = Find(handle);
    if (window == nullptr) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG>(window->procedure);
    case GWL_USERDATA:
        return window->userData;
    default:
        return 0;
    }
}

LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value) {
    Window* window = Find(handle);
    if (window == nullptr) return 0;
    LONG former = 0;
    switch (index) {
    case GWL_WNDPROC:
        former = reinterpret_cast<LONG>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_USERDATA:
        former = window->userData;
        window->userData = value;
        break;
    default:
        break;
    }
    return former;
}

BOOL WINAPI SetPropA(HWND handle, LPCSTR name, HANDLE value) {
    Window* window = Find(handle);
    if (window == nullptr || name == nullptr || window->refusesProperties) return FALSE;
    window->properties[name] = value;
    return TRUE;
}

HANDLE WINAPI GetPropA(HWND handle, LPCSTR name) {
    const Window* window = Find(handle);
    if (window == nullptr || name == nullptr) return nullptr;
    const auto found = window->properties.find(name);
    return found == window->properties.end() ? nullptr : found->second;
}

HANDLE WINAPI RemovePropA(HWND handle, LPCSTR name) {
    Window* window = Find(handle);
    if (window == nullptr || name == nullptr) return nullptr;
    const auto found = window->properties.find(name);
    if (found == window->properties.end()) return nullptr;
    const HANDLE value = found->second;
    window->properties.erase(found);
    return value;
}

LRESULT WINAPI SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return Deliver(handle, message, wParam, lParam);
}

LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (procedure == nullptr) return 0;
    return procedure(handle, message, wParam, lParam);
}

LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

void RefuseWindowProperties(HWND handle, bool refuse) {
    if (Window* window = Find(handle)) window->refusesProperties = refuse;
}
