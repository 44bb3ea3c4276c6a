// The control functions of the stand-in component library, taken from the
// very kelvoraDll.dll that the plug-in loads: the one beside the plug-in.
// A real component library has none of them, and then nothing is available.
#ifndef MORVANE_HOST_STAND_IN_CONTROL_H
#define MORVANE_HOST_STAND_IN_CONTROL_H

#include "KelvoraStandIn.h"

#include <cstdint>
#include <string>

namespace host {

class StandInControl {
public:
    // The folder of the plug-in, where its component library lies.
    explicit StandInControl(const std::wstring& folder);
    virtual ~StandInControl();
    StandInControl(const StandInControl&) = delete;
    StandInControl& operator=(const StandInControl&) = delete;

    bool Available() const;
    const std::wstring& LibraryPath() const;
    // Why the plug-in cannot have a component from this library (missing,
    // not loadable, or without the functions it calls); empty when it can.
    std::string LibraryProblem() const;

    virtual void Reset();
    virtual bool SetAnswer(const char* operation, bool answer);
    virtual void SetModuleAvailable(bool available);
    virtual int CallCount();
    virtual bool GetCall(int index, KelvoraStandInCall& call);
    // Whole, where GetCall's fields are cut at KelvoraStandInMaxText.
    virtual std::string CallText(int index);
    virtual std::string CallDescription(int index);
    virtual int LiveComponents();
    // The component most recently attached to the window, from the calls
    // recorded; null when none was.
    virtual void* ComponentAttachedTo(const void* window);
    // To the window of the component, or (null) of the most recently
    // attached one.
    virtual intptr_t Send(void* component, uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual intptr_t SendHoldingMouse(void* component, uint32_t wParam, int32_t first, int32_t second);
    // The last mouse or key message that reached the component's window.
    virtual bool LastInput(void* component, KelvoraStandInInput& input);

private:
    std::wstring folder_;
    std::wstring path_;
    void* library_;
    unsigned long loadError_ = 0;
    decltype(&KelvoraStandIn_Reset) reset_ = nullptr;
    decltype(&KelvoraStandIn_SetAnswer) setAnswer_ = nullptr;
    decltype(&KelvoraStandIn_SetModuleAvailable) setModuleAvailable_ = nullptr;
    decltype(&KelvoraStandIn_CallCount) callCount_ = nullptr;
    decltype(&KelvoraStandIn_GetCall) getCall_ = nullptr;
    decltype(&KelvoraStandIn_GetCallText) getCallText_ = nullptr;
    decltype(&KelvoraStandIn_GetCallDescription) getCallDescription_ = nullptr;
    decltype(&KelvoraStandIn_LiveComponents) liveComponents_ = nullptr;
    decltype(&KelvoraStandIn_SendMessage) sendMessage_ = nullptr;
    decltype(&KelvoraStandIn_SendHoldingMouse) sendHoldingMouse_ = nullptr;
    decltype(&KelvoraStandIn_LastInput) lastInput_ = nullptr;
};

}  // namespace host

#endif
