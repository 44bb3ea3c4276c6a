// Routing of the plug-in window's messages through the plug-in's window
// procedure. The procedure each window had before is kept with that window,
// so windows with different procedures each get their own messages back.
#ifndef NPMORVANE_WINDOW_SUBCLASS_H
#define NPMORVANE_WINDOW_SUBCLASS_H

#include "component/WindowHandle.h"

class PluginInstance;

// Installs the plug-in's procedure (unless the window already keeps a former
// procedure of the plug-in's) and puts the instance with the window. False,
// with the window left as it was, when the former procedure cannot be kept.
bool HookWindow(HWND window, PluginInstance* instance);
// Takes the instance away from the window and, when no other instance has
// taken the window over, puts the former procedure back.
void UnhookWindow(HWND window, PluginInstance* instance);

#endif
