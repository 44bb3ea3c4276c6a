// The component library for the benchmark of the shipped DLL: one component
// that only keeps what it is given, so that what is timed is the plug-in's
// work. It sits beside the copy of npMorvane.dll that the benchmark loads,
// where the plug-in looks for kelvoraDll.dll.
#include "KeepingComponent.h"

namespace {

KeepingComponent component;

}  // namespace

extern "C" __declspec(dllexport) TimelineComponent* __cdecl GetKelvoraModule() { return &component; }

extern "C" __declspec(dllexport) int __cdecl ReleaseKelvoraModule(TimelineComponent*) { return 1; }
