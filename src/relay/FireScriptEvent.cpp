// The events the component fires, and where their callbacks are found.
#include "component/TimelineComponent.h"
#include "instance/PluginInstance.h"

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
