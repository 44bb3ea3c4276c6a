// The registry of page callbacks: a closed list of event names, each holding
// at most one callback with a reference of its own.
#include "entry/BrowserFunctions.h"
#include "instance/PluginInstance.h"
#include "script/ScriptArguments.h"

const char* const kEventNames[32] = {
    "StateChanged",       "DeviceDisconnected",       "ReturnWindInfo",         "ReturnPlayState",
    "ReturnDevInfo",      "Talk",                     "DeviceReConnected",      "RButtonDown",
    "ConfigJScript",      "RegionChanged",            "ManualTrack",            "OutPutShapeRect",
    "OutPutModuleRect",   "OutPutFilterRect",         "TranslateFunc",          "ResolutionChange",
    "PlaybackRecordfileFailed", "RecordDiskFull",     "QueryCarPicData",        "ProgressInfo",
    "ReturnTrafficInfo",  "PictureStateChanged",      "VehiclePic",             "ReturnAlarmInfo",
    "StateInfo",          "InsertLocalFile",          "InsertNetRecordFileInfo", "FileDialogInfo",
    "OnOpenNetPlayByTime", "BackUpBeginTimeChanged",  "BackUpEndTimeChanged",   "OnHoldingMouseByTime",
};

void PluginInstance::InitEventListeners() {
    for (const char* name : kEventNames) listeners[name] = nullptr;
}

void PluginInstance::ReleaseEventListeners() {
    for (auto& entry : listeners) {
        if (entry.second != nullptr) NPN_ReleaseObject(entry.second);
    }
    listeners.clear();
}

bool PluginInstance::AddEventListener(const NPVariant* args, uint32_t argCount, NPVariant*) {
    if (argCount < 2 || args[0].type != NPVariantType_String || args[1].type != NPVariantType_Object) return false;
    TextCopy name(args[0].value.stringValue);
    if (!name) return false;
    // Names outside the list are accepted and ignored.
    const auto entry = listeners.find(name.Text());
    if (entry == listeners.end()) return true;
    if (entry->second != nullptr) NPN_ReleaseObject(entry->second);
    entry->second = NPN_RetainObject(args[1].value.objectValue);
    return true;
}

NPObject* PluginInstance::ListenerFor(const char* eventName) const {
    const auto entry = listeners.find(eventName);
    return entry == listeners.end() ? nullptr : entry->second;
}
