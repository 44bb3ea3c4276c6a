/*
 * Builds three one-method scriptable objects and a window procedure that the benchmarks time
 * beside the plug-in. A member call enters through an object's NPClass, is matched against that
 * method's identifier and reaches the component by way of npp->pdata; a message goes the other
 * way, from the window's data to a browser call of the callback. The identifiers are file-level
 * state filled as the objects are made, so FloorSet::Start must come first, and it needs
 * browserFuncs filled already. What it hands out points into the FloorSet, which must then stay
 * where it is.
 */
#include "Floors.h"

#include "entry/BrowserFunctions.h"
#include "relay/EventArguments.h"
#include "script/ScriptArguments.h"

namespace {

// The component of the object's instance, or null when the call is not for
// this object's method or the instance is gone.
TimelineComponent* ComponentFor(NPObject* object, NPIdentifier name, NPIdentifier method) {
    // The cast holds because MakeObject puts these classes on FloorObjects; on a plain NPObject it
    // would read past the end.
    const NPP npp = static_cast<FloorObject*>(object)->npp;
    if (name != method || npp == nullptr || npp->pdata == nullptr) return nullptr;
    return static_cast<FloorInstance*>(npp->pdata)->component;
}

NPIdentifier moveAxes, addRecordInfo, setSelectionByTime;

bool InvokeMoveAxes(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                    NPVariant* result) noexcept {
    // Set before the checks, so that a refused call also leaves the browser a readable result.
    SetBoolResult(result, false);
    TimelineComponent* component = ComponentFor(object, name, moveAxes);
    if (component == nullptr || !ArgumentsAre<ArgumentKind::Number>(args, argCount)) return false;
    component->MoveAxes(VariantToInt(args[0]));
    return true;
}

bool InvokeAddRecordInfo(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                         NPVariant* result) noexcept {
    SetBoolResult(result, false);
    TimelineComponent* component = ComponentFor(object, name, addRecordInfo);
    if (component == nullptr || !ArgumentsAre<ArgumentKind::Number, ArgumentKind::Text>(args, argCount)) return false;
    // The copy lives until this method returns, so the component may use the text during the call
    // only.
    TextCopy copy(args[1].value.stringValue);
    if (!copy) return false;
    component->AddRecordInfo(VariantToInt(args[0]), copy.Text());
    return true;
}

bool InvokeSetSelectionByTime(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                              NPVariant* result) noexcept {
    SetBoolResult(result, false);
    TimelineComponent* component = ComponentFor(object, name, setSelectionByTime);
    if (component == nullptr ||
        !ArgumentsAre<ArgumentKind::Number, ArgumentKind::Flag, ArgumentKind::Number>(args, argCount))
        return false;
    component->SetSelectionByTime(VariantToInt(args[0]), args[1].value.boolValue, VariantToInt(args[2]));
    return true;
}

NPClass ClassOf(NPInvokeFunctionPtr invoke) {
    // The zeroed entries stay null: such an object has no deallocate, hasMethod or invokeDefault,
    // and callers must go straight to invoke.
    NPClass objectClass = {};
    objectClass.structVersion = NP_CLASS_STRUCT_VERSION;
    objectClass.invoke = invoke;
    return objectClass;
}

NPClass moveAxesClass = ClassOf(InvokeMoveAxes);
NPClass addRecordInfoClass = ClassOf(InvokeAddRecordInfo);
NPClass setSelectionByTimeClass = ClassOf(InvokeSetSelectionByTime);

// Returns the object by value, to live inside its owner and not on the heap. Its count of 1 stands
// for that owner and must not be released to zero.
FloorObject MakeObject(NPP npp, NPClass* objectClass, NPIdentifier& method, const char* name) {
    method = browserFuncs.getstringidentifier(name);
    FloorObject object;
    object._class = objectClass;
    object.referenceCount = 1;
    object.npp = npp;
    return object;
}

}  // namespace

FloorObject MakeMoveAxesFloor(NPP npp) { return MakeObject(npp, &moveAxesClass, moveAxes, "MoveAxes"); }

FloorObject MakeAddRecordInfoFloor(NPP npp) {
    return MakeObject(npp, &addRecordInfoClass, addRecordInfo, "AddRecordInfo");
}

FloorObject MakeSetSelectionByTimeFloor(NPP npp) {
    return MakeObject(npp, &setSelectionByTimeClass, setSelectionByTime, "SetSelectionByTime");
}

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    const FloorWindowData* data = reinterpret_cast<const FloorWindowData*>(GetWindowLongA(window, GWL_USERDATA));
    // Unsigned, so one comparison checks both ends: the base message gives 0, base + 3 gives 3,
    // and base - 1 wraps to 4294967295 and goes to the default procedure.
    const unsigned event = message - WM_OPENNETPLAYBYTIME;
    if (data == nullptr || event > 3) return DefWindowProcA(window, message, wParam, lParam);
    NPObject* callback = data->callbacks[event];
    if (callback == nullptr) return 0;
    const uint32_t first = static_cast<uint32_t>(wParam);
    ClockText clock;
    NPVariant arguments[3];
    uint32_t count = 2;
    switch (message) {
    case WM_OPENNETPLAYBYTIME:
        WriteClockText(clock, first);
        SetNumberArgument(arguments[0], static_cast<int32_t>(lParam));
        arguments[1] = TextArgument(clock);
        break;
    case WM_HOLDINGMOUSEBYTIME: {
        const int32_t* values = reinterpret_cast<const int32_t*>(lParam);
        // Leaves before the callback is retained, so there is nothing to give back.
        if (values == nullptr) return 0;
        WriteClockText(clock, first);
        SetNumberArgument(arguments[0], values[0]);
        SetNumberArgument(arguments[1], values[1]);
        arguments[2] = TextArgument(clock);
        count = 3;
        break;
    }
    default:
        // The two plain messages pass wParam as unsigned and lParam as signed: 7 and -3 arrive as
        // 7 and -3.
        SetNumberArgument(arguments[0], first);
        SetNumberArgument(arguments[1], static_cast<int32_t>(lParam));
        break;
    }
    // Held for the length of the call, since the page's code may drop the other references while
    // it runs.
    browserFuncs.retainobject(callback);
    NPVariant result;
    result.type = NPVariantType_Void;
    if (browserFuncs.invokeDefault(data->npp, callback, arguments, count, &result))
        browserFuncs.releasevariantvalue(&result);
    browserFuncs.releaseobject(callback);
    return 1;
}

void FloorSet::Start(TimelineComponent* component, NPObject* callback, const char* windowClass) {
    instance.component = component;
    npp.pdata = &instance;
    moveAxes = MakeMoveAxesFloor(&npp);
    addRecordInfo = MakeAddRecordInfoFloor(&npp);
    setSelectionByTime = MakeSetSelectionByTimeFloor(&npp);
    window = CreateWindowA(windowClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    windowData.npp = &npp;
    // One reference per slot, so a callback gains four here.
    for (NPObject*& floorCallback : windowData.callbacks) floorCallback = browserFuncs.retainobject(callback);
    SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG>(&windowData));
}
