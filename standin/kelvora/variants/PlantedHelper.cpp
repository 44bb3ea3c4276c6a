// A kelvoraHelper.dll planted in a folder the system may search, such as the
// browser's current folder. Loading it runs its code, which leaves a mark in
// the process environment for a test to find.
#include "KelvoraHelper.h"

#include <windows.h>

extern "C" __declspec(dllexport) int __cdecl KelvoraHelper_Answer(void)
{
    return KelvoraHelperPlantedAnswer;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        SetEnvironmentVariableA(KELVORA_PLANTED_HELPER_MARK, "1");
    return TRUE;
}
