// kelvoraDll.dll without ReleaseKelvoraModule. Its GetKelvoraModule has no
// component to give: a plug-in that checks its library never asks for one.
extern "C" __declspec(dllexport) void* __cdecl GetKelvoraModule(void)
{
    return nullptr;
}
