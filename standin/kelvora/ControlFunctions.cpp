// The control interface that tests and the host use to read and steer the stand-in.
#include "KelvoraStandIn.h"

#include "StandInComponent.h"
#include "StandInState.h"

#include <string.h>

extern "C" {

void KelvoraStandIn_Reset(void)
{
    StandInState::Instance().Reset();
}

int KelvoraStandIn_SetAnswer(const char* operation, int answer)
{
    // Any nonzero answer counts as true. The 1 or 0 returned tells whether the name was found, not
    // what the answer was before.
    return StandInState::Instance().SetAnswer(operation, answer != 0) ? 1 : 0;
}

void KelvoraStandIn_SetModuleAvailable(int available)
{
    StandInState::Instance().SetModuleAvailable(available != 0);
}

int KelvoraStandIn_CallCount(void)
{
    return StandInState::Instance().CallCount();
}

int KelvoraStandIn_GetCall(int index, KelvoraStandInCall* call)
{
    const KelvoraStandInCall* recorded = StandInState::Instance().Call(index);
    // A null call pointer gets the same 0 as a bad index, and nothing is written in either case.
    if (!recorded || !call)
        return 0;
    *call = *recorded;
    return 1;
}

// Copies what fits of the whole text, zero-terminated, and answers the whole
// length; 0 when there is no such call.
static uint32_t CopyWhole(const std::string* whole, char* buffer, uint32_t size)
{
    if (!whole)
        return 0;
    // A null buffer or a size of 0 just asks for the length, so a caller can ask first and then
    // allocate that length plus 1.
    if (buffer && size > 0) {
        // One byte is kept for the terminator: a text of 5 bytes fits whole into size 6, while
        // size 5 takes 4 bytes and the zero.
        size_t copied = whole->size() < size ? whole->size() : size - 1;
        memcpy(buffer, whole->data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<uint32_t>(whole->size());
}

uint32_t KelvoraStandIn_GetCallText(int index, char* buffer, uint32_t size)
{
    return CopyWhole(StandInState::Instance().CallText(index), buffer, size);
}

uint32_t KelvoraStandIn_GetCallDescription(int index, char* buffer, uint32_t size)
{
    return CopyWhole(StandInState::Instance().CallDescription(index), buffer, size);
}

int KelvoraStandIn_LiveComponents(void)
{
    return StandInState::Instance().LiveCount();
}

void* KelvoraStandIn_AttachedWindow(void* component)
{
    StandInComponent* attached = StandInState::Instance().FindAttached(component);
    // FindAttached gives null for an unknown address and for a component without a window, so both
    // end as null here.
    return attached ? attached->Window() : nullptr;
}

void* KelvoraStandIn_ControlWindow(void* component)
{
    StandInComponent* attached = StandInState::Instance().FindAttached(component);
    return attached ? attached->Control().Handle() : nullptr;
}

int KelvoraStandIn_LastInput(void* component, KelvoraStandInInput* input)
{
    StandInComponent* attached = StandInState::Instance().FindAttached(component);
    if (!attached || !input)
        return 0;
    *input = attached->Control().LastInput();
    return 1;
}

intptr_t KelvoraStandIn_SendMessage(void* component, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    StandInComponent* attached = StandInState::Instance().FindAttached(component);
    if (!attached)
        return 0;
    return SendMessageA(attached->Window(), message, wParam, lParam);
}

intptr_t KelvoraStandIn_SendHoldingMouse(void* component, uint32_t wParam, int32_t first, int32_t second)
{
    const UINT holdingMouseByTime = WM_USER + 103;
    // The array lives in this stack frame. That is enough because SendMessage returns after the
    // window procedure has handled the message; a posted message would find the pointer dangling.
    int32_t integers[2] = {first, second};
    return KelvoraStandIn_SendMessage(component, holdingMouseByTime, wParam, reinterpret_cast<intptr_t>(integers));
}

}
