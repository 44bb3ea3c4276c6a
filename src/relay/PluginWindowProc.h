// The procedure the plug-in puts on the browser's plug-in window.
#ifndef NPMORVANE_PLUGIN_WINDOW_PROC_H
#define NPMORVANE_PLUGIN_WINDOW_PROC_H

#include <windows.h>

LRESULT CALLBACK PluginWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// The window property that keeps the procedure the plug-in replaced.
extern const char kFormerProcedureProperty[];

#endif
