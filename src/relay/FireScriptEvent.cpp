// From a component message's payload to a call of the page's callback.
#include <algorithm>

#include "component/TimelineComponent.h"
#include "entry/BrowserFunctions.h"
#include "instance/PluginInstance.h"
#include "relay/EventArguments.h"

namespace {

struct EventOfMessage {
    unsigned message;
    const char* name;
};

const EventOfMessage kFiredEvents[PluginInstance::kFiredEventCount] = {
    {WM_OPENNETPLAYBYTIME, "OnOpenNetPlayByTime"},
    {WM_BACKUPBEGINTIMECHANGED, "BackUpBeginTimeChanged"},
    {WM_BACKUPENDTIMECHANGED, "BackUpEndTimeChanged"},
    {WM_HOLDINGMOUSEBYTIME, "OnHoldingMouseByTime"},
};

}  // namespace

void PluginInstance::BindFiredEvents() {
    // The registry's slots never move, so each fired event finds its callback
    // without a lookup by name.
    for (size_t i = 0; i < kFiredEventCount; ++i) firedCallbacks[i] = listeners.Find(kFiredEvents[i].name);
}

bool PluginInstance::FireScriptEvent(unsigned message, const Payload& payload) {
    if (npp == nullptr) return false;
    size_t event = 0;
    while (event < kFiredEventCount && kFiredEvents[event].message != message) ++event;
    if (event == kFiredEventCount) return true;

    const char* const begin = payload.text;
    const char* const end = payload.text + payload.length;
    const char* const separator = std::find(begin, end, '|');
    if (separator == end) return true;

    NPObject* const callback = *firedCallbacks[event];
    if (callback == nullptr) return false;

    const int64_t field1 = FieldNumber(begin, separator);
    const char* const rest = separator + 1;
    const char* const secondSeparator = message == WM_HOLDINGMOUSEBYTIME ? std::find(rest, end, '|') : end;
    const int64_t field2 = FieldNumber(rest, secondSeparator);
    // A holding payload without its third field gives 0 for it.
    const int64_t field3 = secondSeparator == end ? 0 : FieldNumber(secondSeparator + 1, end);

    ClockText clock;
    NPVariant arguments[3];
    uint32_t count = 2;
    switch (message) {
    case WM_OPENNETPLAYBYTIME:
        clock = MakeClockText(field1);
        arguments[0] = NumberArgument(field2);
        arguments[1] = TextArgument(clock);
        break;
    case WM_HOLDINGMOUSEBYTIME:
        clock = MakeClockText(field1);
        arguments[0] = NumberArgument(field2);
        arguments[1] = NumberArgument(field3);
        arguments[2] = TextArgument(clock);
        count = 3;
        break;
    default:
        arguments[0] = NumberArgument(field1);
        arguments[1] = NumberArgument(field2);
        break;
    }

    // The page may replace this very registration while its callback runs;
    // our own reference keeps the callback alive until the call is over.
    const NPP instance = npp;
    NPN_RetainObject(callback);
    NPVariant result;
    result.type = NPVariantType_Void;
    if (NPN_InvokeDefault(instance, callback, arguments, count, &result)) NPN_ReleaseVariantValue(&result);
    NPN_ReleaseObject(callback);
    return true;
}
