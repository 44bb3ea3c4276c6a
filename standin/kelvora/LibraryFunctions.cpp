// The two functions of the real library.
#include "CallBuilder.h"
#include "StandInComponent.h"
#include "StandInState.h"

extern "C" TimelineComponent* __cdecl GetKelvoraModule(void) noexcept
{
    StandInState& state = StandInState::Instance();
    StandInComponent* component = nullptr;
    if (state.ModuleAvailable()) {
        component = new StandInComponent();
        // Being on the live list is what lets ReleaseKelvoraModule recognise this component later.
        state.AddLive(component);
    }
    CallBuilder("GetKelvoraModule", -1, component).Record();
    return component;
}

extern "C" int __cdecl ReleaseKelvoraModule(TimelineComponent* given) noexcept
{
    StandInState& state = StandInState::Instance();
    // The lookup compares addresses and does not read through given, so a pointer that was already
    // released is simply not found.
    StandInComponent* component = state.FindLive(given);
    const char* word = component ? "component" : given ? "unknown" : "null";
    CallBuilder("ReleaseKelvoraModule", -1, given).Word(word).Record();
    if (!component)
        return 0;
    // Taken off the list before the delete, so that no later lookup reads a freed component.
    state.RemoveLive(component);
    delete component;
    return 1;
}
