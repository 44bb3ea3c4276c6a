// kelvoraHelper.dll as the component's maker ships it beside kelvoraDll.dll.
#include "KelvoraHelper.h"

extern "C" __declspec(dllexport) int __cdecl KelvoraHelper_Answer(void)
{
    return KelvoraHelperGenuineAnswer;
}
