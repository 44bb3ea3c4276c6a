// The stand-in's use of its helper DLL: the import that makes the system load
// kelvoraHelper.dll with the library, and an export through which a test asks
// which helper answered.
#include "KelvoraHelper.h"

extern "C" __declspec(dllexport) int __cdecl KelvoraStandIn_HelperAnswer(void)
{
    return KelvoraHelper_Answer();
}
