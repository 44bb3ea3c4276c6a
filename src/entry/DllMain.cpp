#include <windows.h>

#include "instance/ModuleState.h"

// The plug-in keeps its own module handle: the component library is looked
// for beside it, and it is the module made current around library calls.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        PluginModuleState().moduleHandle = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
