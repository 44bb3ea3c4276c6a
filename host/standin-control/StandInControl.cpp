/*
 * Loads the component library from a given folder and forwards calls to control functions looked
 * up in it by name. The constructor does all the lookups, and each forwarding method tests the
 * pointers it found before calling through them; without them it does nothing or answers false, 0
 * or an empty string. ComponentAttachedTo works on top of CallCount and GetCall, searching the
 * recorded calls. LibraryProblem stands apart: it looks at loading and at two other functions, so
 * an empty answer there does not mean that Available is true.
 */
#include "StandInControl.h"

#include "WideText.h"

#include <windows.h>

#include <cstring>

namespace host {

namespace {

// A name the library does not export leaves the pointer null, which the callers' checks rely on.
template <typename Function>
void Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)));
}

}  // namespace

// The file name is joined straight on, so the folder must end in a separator. path_ has to stay
// declared before library_, whose initializer reads it.
StandInControl::StandInControl(const std::wstring& folder)
    : folder_(folder), path_(folder + L"kelvoraDll.dll"), library_(LoadLibraryW(path_.c_str())) {
    if (!library_) {
        // Kept at once, since later system calls can overwrite the last error.
        loadError_ = GetLastError();
        return;
    }
    Resolve(library_, "KelvoraStandIn_Reset", reset_);
    Resolve(library_, "KelvoraStandIn_SetAnswer", setAnswer_);
    Resolve(library_, "KelvoraStandIn_SetModuleAvailable", setModuleAvailable_);
    Resolve(library_, "KelvoraStandIn_CallCount", callCount_);
    Resolve(library_, "KelvoraStandIn_GetCall", getCall_);
    Resolve(library_, "KelvoraStandIn_GetCallText", getCallText_);
    Resolve(library_, "KelvoraStandIn_GetCallDescription", getCallDescription_);
    Resolve(library_, "KelvoraStandIn_LiveComponents", liveComponents_);
    Resolve(library_, "KelvoraStandIn_SendMessage", sendMessage_);
    Resolve(library_, "KelvoraStandIn_SendHoldingMouse", sendHoldingMouse_);
    Resolve(library_, "KelvoraStandIn_LastInput", lastInput_);
}

StandInControl::~StandInControl() {
    if (library_)
        FreeLibrary(static_cast<HMODULE>(library_));
}

// One missing function turns off everything that asks here. lastInput_ is not in the list, so a
// library lacking only that one still counts as available.
bool StandInControl::Available() const {
    return reset_ && setAnswer_ && setModuleAvailable_ && callCount_ && getCall_ && getCallText_ &&
           getCallDescription_ && liveComponents_ &&
           sendMessage_ && sendHoldingMouse_;
}

const std::wstring& StandInControl::LibraryPath() const { return path_; }

std::string StandInControl::LibraryProblem() const {
    std::string library = "the component library kelvoraDll.dll";
    std::string folder = Utf8Of(folder_);
    if (!library_) {
        if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES)
            return library + " is missing from " + folder + " (the plug-in loads it from its own folder)";
        return library + " in " + folder + " cannot be loaded (system error " + std::to_string(loadError_) + ")";
    }
    for (const char* function : {"GetKelvoraModule", "ReleaseKelvoraModule"})
        if (!GetProcAddress(static_cast<HMODULE>(library_), function))
            return library + " in " + folder + " is incomplete: it has no " + function;
    return {};
}

void StandInControl::Reset() {
    if (Available())
        reset_();
}

bool StandInControl::SetAnswer(const char* operation, bool answer) {
    return Available() && setAnswer_(operation, answer ? 1 : 0) != 0;
}

void StandInControl::SetModuleAvailable(bool available) {
    if (Available())
        setModuleAvailable_(available ? 1 : 0);
}

int StandInControl::CallCount() { return Available() ? callCount_() : 0; }

bool StandInControl::GetCall(int index, KelvoraStandInCall& call) { return Available() && getCall_(index, &call) != 0; }

namespace {

// Reads twice: without a buffer for the length, then into a string of that size. For a length of 5
// the second call is told 6, which counts the string's own terminator.
template <typename Reader>
std::string Whole(Reader reader, int index) {
    std::string text(reader(index, nullptr, 0), '\0');
    if (!text.empty())
        reader(index, &text[0], static_cast<uint32_t>(text.size() + 1));
    return text;
}

}  // namespace

std::string StandInControl::CallText(int index) { return Available() ? Whole(getCallText_, index) : std::string(); }

std::string StandInControl::CallDescription(int index) {
    return Available() ? Whole(getCallDescription_, index) : std::string();
}

int StandInControl::LiveComponents() { return Available() ? liveComponents_() : 0; }

void* StandInControl::ComponentAttachedTo(const void* window) {
    KelvoraStandInCall call;
    // Newest first, so a window attached twice gives the later component. valueCount is tested
    // before values[0] is read.
    for (int i = CallCount() - 1; i >= 0; --i)
        if (GetCall(i, call) && std::strcmp(call.operation, "AttachWindow") == 0 && call.valueCount > 0 &&
            call.values[0].kind == KelvoraValueWindow && call.values[0].window == window)
            return call.component;
    return nullptr;
}

intptr_t StandInControl::Send(void* component, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Available() ? sendMessage_(component, message, wParam, lParam) : 0;
}

intptr_t StandInControl::SendHoldingMouse(void* component, uint32_t wParam, int32_t first, int32_t second) {
    return Available() ? sendHoldingMouse_(component, wParam, first, second) : 0;
}

// Tests its own pointer, as Available does not cover it.
bool StandInControl::LastInput(void* component, KelvoraStandInInput& input) {
    return lastInput_ && lastInput_(component, &input) != 0;
}

}  // namespace host
