// The browser's plug-in window as the platform-neutral code sees it: the same
// type as the system's HWND, without pulling in the system headers.
#ifndef NPMORVANE_WINDOW_HANDLE_H
#define NPMORVANE_WINDOW_HANDLE_H

struct HWND__;
typedef HWND__* HWND;

#endif
