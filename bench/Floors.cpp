#include "Floors.h"

#include <cstring>

#include "entry/BrowserFunctions.h"

namespace {

bool IsNumber(const NPVariant& value) {
    return static_cast<unsigned>(value.type - NPVariantType_Int32) <= NPVariantType_Double - NPVariantType_Int32;
}

// The number rule: an Int32 as it is, a Double truncated to 64 bits and cut
// to its low 32, 0 beyond 2^63 and for NaN.
int32_t ToInt(const NPVariant& number) {
    if (number.type == NPVariantType_Int32) return number.value.intValue;
    const double value = number.value.doubleValue;
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

void PresetFalse(NPVariant* result) {
    result->type = NPVariantType_Bool;
    result->value.boolValue = false;
}

// The component of the object's instance, or null when the call is not for
// this object's method or the instance is gone.
TimelineComponent* ComponentFor(NPObject* object, NPIdentifier name, NPIdentifier method) {
    const NPP npp = static_cast<FloorObject*>(object)->npp;
    if (name != method || npp == nullptr || npp->pdata == nullptr) return nullptr;
    return static_cast<FloorInstance*>(npp->pdata)->component;
}

NPIdentifier moveAxes, addRecordInfo, setSelectionByTime;

bool InvokeMoveAxes(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                    NPVariant* result) noexcept {
    PresetFalse(result);
    TimelineComponent* component = ComponentFor(object, name, moveAxes);
    if (component == nullptr || argCount < 1 || !IsNumber(args[0])) return false;
    component->MoveAxes(ToInt(args[0]));
    return true;
}

bool InvokeAddRecordInfo(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                         NPVariant* result) noexcept {
    PresetFalse(result);
    TimelineComponent* component = ComponentFor(object, name, addRecordInfo);
    if (component == nullptr || argCount < 2 || !IsNumber(args[0]) || args[1].type != NPVariantType_String)
        return false;
    const NPString& text = args[1].value.stringValue;
    if (text.UTF8Length == UINT32_MAX) return false;
    char* copy = static_cast<char*>(browserFuncs.memalloc(text.UTF8Length + 1));
    if (copy == nullptr) return false;
    std::memset(copy, 0, text.UTF8Length + 1);
    std::memcpy(copy, text.UTF8Characters, text.UTF8Length);
    component->AddRecordInfo(ToInt(args[0]), copy);
    browserFuncs.memfree(copy);
    return true;
}

bool InvokeSetSelectionByTime(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                              NPVariant* result) noexcept {
    PresetFalse(result);
    TimelineComponent* component = ComponentFor(object, name, setSelectionByTime);
    if (component == nullptr || argCount < 3 || !IsNumber(args[0]) || args[1].type != NPVariantType_Bool ||
        !IsNumber(args[2]))
        return false;
    component->SetSelectionByTime(ToInt(args[0]), args[1].value.boolValue, ToInt(args[2]));
    return true;
}

NPClass ClassOf(NPInvokeFunctionPtr invoke) {
    NPClass objectClass = {};
    objectClass.structVersion = NP_CLASS_STRUCT_VERSION;
    objectClass.invoke = invoke;
    return objectClass;
}

NPClass moveAxesClass = ClassOf(InvokeMoveAxes);
NPClass addRecordInfoClass = ClassOf(InvokeAddRecordInfo);
NPClass setSelectionByTimeClass = ClassOf(InvokeSetSelectionByTime);

FloorObject MakeObject(NPP npp, NPClass* objectClass, NPIdentifier& method, const char* name) {
    method = browserFuncs.getstringidentifier(name);
    FloorObject object;
    object._class = objectClass;
    object.referenceCount = 1;
    object.npp = npp;
    return object;
}

const char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "80818283848586878889909192939495969798990";

// Below 60: one digit or two.
char* WriteSmall(char* out, uint32_t value) {
    if (value < 10) {
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    std::memcpy(out, kTwoDigits + 2 * value, 2);
    return out + 2;
}

struct Clock {
    char text[16];
    uint32_t length;
};

// A wParam's seconds as hours:minutes:seconds; the hours are written from
// their last digit back.
void WriteClock(Clock& clock, uint32_t seconds) {
    uint32_t hours = seconds / 3600;
    size_t hourDigits = 1;
    for (uint32_t rest = hours; rest >= 10; rest /= 10) ++hourDigits;
    char* at = clock.text + hourDigits;
    for (char* digit = at; digit != clock.text; hours /= 10) *--digit = static_cast<char>('0' + hours % 10);
    *at++ = ':';
    at = WriteSmall(at, seconds % 3600 / 60);
    *at++ = ':';
    at = WriteSmall(at, seconds % 60);
    *at = '\0';
    clock.length = static_cast<uint32_t>(at - clock.text);
}

void SetInt(NPVariant& argument, int32_t value) {
    argument.type = NPVariantType_Int32;
    argument.value.intValue = value;
}

void SetUnsigned(NPVariant& argument, uint32_t value) {
    if (value <= INT32_MAX) return SetInt(argument, static_cast<int32_t>(value));
    argument.type = NPVariantType_Double;
    argument.value.doubleValue = value;
}

void SetClock(NPVariant& argument, const Clock& clock) {
    argument.type = NPVariantType_String;
    argument.value.stringValue.UTF8Characters = clock.text;
    argument.value.stringValue.UTF8Length = clock.length;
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
    const unsigned event = message - WM_OPENNETPLAYBYTIME;
    if (data == nullptr || event > 3) return DefWindowProcA(window, message, wParam, lParam);
    NPObject* callback = data->callbacks[event];
    if (callback == nullptr) return 0;
    const uint32_t first = static_cast<uint32_t>(wParam);
    Clock clock;
    NPVariant arguments[3];
    uint32_t count = 2;
    switch (message) {
    case WM_OPENNETPLAYBYTIME:
        WriteClock(clock, first);
        SetInt(arguments[0], static_cast<int32_t>(lParam));
        SetClock(arguments[1], clock);
        break;
    case WM_HOLDINGMOUSEBYTIME: {
        const int32_t* values = reinterpret_cast<const int32_t*>(lParam);
        if (values == nullptr) return 0;
        WriteClock(clock, first);
        SetInt(arguments[0], values[0]);
        SetInt(arguments[1], values[1]);
        SetClock(arguments[2], clock);
        count = 3;
        break;
    }
    default:
        SetUnsigned(arguments[0], first);
        SetInt(arguments[1], static_cast<int32_t>(lParam));
        break;
    }
    browserFuncs.retainobject(callback);
    NPVariant result;
    result.type = NPVariantType_Void;
    if (browserFuncs.invokeDefault(data->npp, callback, arguments, count, &result))
        browserFuncs.releasevariantvalue(&result);
    browserFuncs.releaseobject(callback);
    return 1;
}
