// kelvoraDll.dll without GetKelvoraModule.
extern "C" __declspec(dllexport) int __cdecl ReleaseKelvoraModule(void*)
{
    return 0;
}
