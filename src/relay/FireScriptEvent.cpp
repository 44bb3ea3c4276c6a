// The events the component fires, where their callbacks are found, and the
// call of a callback with the arguments of a message's payload.
#include "component/TimelineComponent.h"
#include "entry/BrowserFunctions.h"
#include "instance/PluginInstance.h"
#include "log/LogEntries.h"
#include "relay/EventArguments.h"
#include "relay/Payload.h"

namespace {

struct EventOfMessage {
    unsigned message;
    const char* name;
};

// In message order: an event's place is its message's distance from the
// first one.
constexpr EventOfMessage kFiredEvents[PluginInstance::kFiredEventCount] = {
    {WM_OPENNETPLAYBYTIME, "OnOpenNetPlayByTime"},
    {WM_BACKUPBEGINTIMECHANGED, "BackUpBeginTimeChanged"},
    {WM_BACKUPENDTIMECHANGED, "BackUpEndTimeChanged"},
    {WM_HOLDINGMOUSEBYTIME, "OnHoldingMouseByTime"},
};
static_assert(kFiredEvents[1].message == WM_OPENNETPLAYBYTIME + 1 &&
                  kFiredEvents[2].message == WM_OPENNETPLAYBYTIME + 2 &&
                  kFiredEvents[3].message == WM_OPENNETPLAYBYTIME + 3,
              "the fired events in message order");

}  // namespace

void PluginInstance::BindFiredEvents() {
    // The registry's slots never move, so each fired event finds its callback
    // without a lookup by name.
    for (size_t i = 0; i < kFiredEventCount; ++i) firedCallbacks[i] = listeners.Find(kFiredEvents[i].name);
}

bool PluginInstance::FireScriptEvent(unsigned message, const Payload& payload) {
    if (npp == nullptr) return false;
    const unsigned event = message - WM_OPENNETPLAYBYTIME;
    if (event >= kFiredEventCount) return true;

    const char* const end = payload.text + payload.length;
    const FieldRead first = ReadField(payload.text, end);
    if (first.end == end) return true;

    NPObject* const callback = *firedCallbacks[event];
    if (LogOn()) LogComponentMessage(number, kFiredEvents[event].name, payload, callback != nullptr);
    if (callback == nullptr) return false;

    // The two events that carry a time put their numbers first and the
    // clock text of field 1 last.
    const bool timed = message == WM_OPENNETPLAYBYTIME || message == WM_HOLDINGMOUSEBYTIME;
    ClockText clock;
    if (timed) WriteClockText(clock, first.number);
    const char* const rest = first.end + 1;
    NPVariant arguments[3];
    uint32_t count = 2;
    if (message == WM_HOLDINGMOUSEBYTIME) {
        const FieldRead second = ReadField(rest, end);
        // A holding payload without its third field gives 0 for it.
        SetNumberArgument(arguments[0], second.number);
        SetNumberArgument(arguments[1], second.end == end ? 0 : FieldNumber(second.end + 1, end));
        arguments[2] = TextArgument(clock);
        count = 3;
    } else if (timed) {
        SetNumberArgument(arguments[0], FieldNumber(rest, end));
        arguments[1] = TextArgument(clock);
    } else {
        SetNumberArgument(arguments[0], first.number);
        SetNumberArgument(arguments[1], FieldNumber(rest, end));
    }

    // The page may replace this very registration while its callback runs,
    // or destroy the embedding: our own reference keeps the callback alive
    // until the call is over, and nothing of the instance is read after it.
    const NPP instance = npp;
    const unsigned embedding = number;
    NPN_RetainObject(callback);
    NPVariant result;
    result.type = NPVariantType_Void;
    if (NPN_InvokeDefault(instance, callback, arguments, count, &result))
        NPN_ReleaseVariantValue(&result);
    else if (LogOn())
        LogCallbackFailed(embedding, kFiredEvents[event].name);
    NPN_ReleaseObject(callback);
    return true;
}
