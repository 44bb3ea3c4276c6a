// A message-only window of the calling thread, whose procedure finds its
// owner in GWLP_USERDATA: how the bridge's parts on the plug-in's window
// thread take the messages posted to them.
#ifndef MORVANE_BRIDGE_MESSAGE_WINDOW_H
#define MORVANE_BRIDGE_MESSAGE_WINDOW_H

#include <windows.h>

namespace bridge {

HWND CreateMessageWindow(const char* className, WNDPROC procedure, void* owner);

}  // namespace bridge

#endif
