// The registry of page callbacks: a closed list of event names, each holding
// at most one callback with a reference of its own.
#include "entry/BrowserFunctions.h"
#include "instance/PluginInstance.h"
#include "script/ScriptArguments.h"

void PluginInstance::ReleaseEventListeners() {
    for (NPObject*& callback : listeners) {
        if (callback != nullptr) NPN_ReleaseObject(callback);
        callback = nullptr;
    }
}

bool PluginInstance::AddEventListener(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                      NPVariant*) noexcept {
    if (!ArgumentsAre<ArgumentKind::Text, ArgumentKind::Object>(args, argCount)) return false;
    TextCopy name(args[0].value.stringValue);
    if (!name) return false;
    // Names outside the list are accepted and ignored.
    NPObject** const slot = instance.listeners.Find(name.Text());
    if (slot == nullptr) return true;
    if (*slot != nullptr) NPN_ReleaseObject(*slot);
    *slot = NPN_RetainObject(args[1].value.objectValue);
    return true;
}

NPObject* PluginInstance::ListenerFor(const char* eventName) const {
    NPObject* const* const slot = listeners.Find(eventName);
    return slot == nullptr ? nullptr : *slot;
}
