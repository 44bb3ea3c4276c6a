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

// The runtime's start-up would fix up the references to other modules' data
// that the linker could not bind directly. The plug-in makes none (a release
// test checks that the linker's list of them is empty), so this empty one
// stands in for the runtime's, which with its error messages is 2 KB of a DLL
// that must stay within 36 KB.
extern "C" void _pei386_runtime_relocator() {}
