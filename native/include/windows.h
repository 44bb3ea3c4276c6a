// The few window and module calls of the system that the plug-in and its
// unit tests make, for the native build. Windows live in a table inside the
// process and messages are plain calls of their procedures; modules are
// shared objects. Types keep the sizes the code relies on: LONG and the
// message parameters hold a pointer, as they do on 64-bit Windows.
#ifndef MORVANE_NATIVE_WINDOWS_H
#define MORVANE_NATIVE_WINDOWS_H

#include <stddef.h>
#include <stdint.h>

#define WINAPI
#define CALLBACK

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef uint16_t ATOM;
typedef long LONG;
typedef intptr_t LONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef void* HANDLE;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;

struct HWND__;
typedef HWND__* HWND;

struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HMENU__;
typedef HMENU__* HMENU;
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef intptr_t(WINAPI* FARPROC)();

#define TRUE 1
#define FALSE 0

#define GWL_WNDPROC (-4)
#define GWL_USERDATA (-21)

#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_NCDESTROY 0x0082
#define WM_USER 0x0400

#define SIZE_RESTORED 0

#define WS_OVERLAPPEDWINDOW 0x00CF0000L

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004

#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Classes and windows. A class name is registered once; CreateWindowA gives
// null for an unknown class. DestroyWindow sends WM_DESTROY and then
// WM_NCDESTROY to the window's procedure and forgets the window with its
// properties; any later call with its handle fails.
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass);
HWND WINAPI CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
BOOL WINAPI DestroyWindow(HWND window);
// Moves and sizes the window; sends WM_SIZE (SIZE_RESTORED, width in the low
// and height in the high word of lParam) when the size changes.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

// The window's procedure (GWL_WNDPROC) and its user data (GWL_USERDATA). The
// setter answers the former value; other indexes and dead windows give 0.
LONG WINAPI GetWindowLongA(HWND window, int index);
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);

// Named values kept with a window; names compare without regard to case.
BOOL WINAPI SetPropA(HWND window, LPCSTR name, HANDLE value);
HANDLE WINAPI GetPropA(HWND window, LPCSTR name);
HANDLE WINAPI RemovePropA(HWND window, LPCSTR name);

// Messages are delivered at once, on the caller's thread.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Handles nothing: every message answers 0.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Modules are shared objects: a handle is the loader's handle. A null module
// is the program itself. Paths are wide text; on this side they are UTF-8
// file names. The search-path flags change nothing, as a full path is never
// searched for.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size);
HMODULE WINAPI LoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);

// What the log says of a failed load: the last error is dlerror's, without
// a number, and the narrow text of a path is its UTF-8.
typedef char* LPSTR;
#define MAX_PATH 260
#define CP_ACP 0
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x1000
DWORD WINAPI GetLastError();
DWORD WINAPI FormatMessageA(DWORD flags, const void* source, DWORD message, DWORD language, LPSTR buffer,
                            DWORD size, void* arguments);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR narrow,
                               int narrowSize, LPCSTR defaultChar, int* usedDefault);

#endif
