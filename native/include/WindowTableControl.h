// What a native test can ask of the window layer beyond the system's calls:
// the failures the system has and the layer otherwise never shows.
#ifndef MORVANE_NATIVE_WINDOW_TABLE_CONTROL_H
#define MORVANE_NATIVE_WINDOW_TABLE_CONTROL_H

#include <windows.h>

// While `refuse` is true, SetPropA on this window answers FALSE and keeps
// nothing, as the system does when it cannot store a property.
void RefuseWindowProperties(HWND window, bool refuse);

#endif
