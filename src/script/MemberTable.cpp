#include "script/MemberTable.h"

#include "entry/BrowserFunctions.h"
#include "instance/PluginInstance.h"

// Row 0 also serves calls of the object itself.
MemberEntry MemberTable[kMemberCount] = {
    {Method, "AddEventListener", nullptr, CallMethod<&PluginInstance::AddEventListener>},
    {Method, "EnlargeAxes", nullptr, CallMethod<&PluginInstance::EnlargeAxes>},
    {Method, "SetSelectionByTime", nullptr, CallMethod<&PluginInstance::SetSelectionByTime>},
    {Method, "MoveAxes", nullptr, CallMethod<&PluginInstance::MoveAxes>},
    {Method, "AddRecordInfo", nullptr, CallMethod<&PluginInstance::AddRecordInfo>},
    {Method, "ClearAllAxesRecordInfo", nullptr, CallMethod<&PluginInstance::ClearAllAxesRecordInfo>},
    {Method, "SetNetPlayTime", nullptr, CallMethod<&PluginInstance::SetNetPlayTime>},
    {Method, "ClearRecordInfo", nullptr, CallMethod<&PluginInstance::ClearRecordInfo>},
    {Method, "EnableBackUpTimeSelect", nullptr, CallMethod<&PluginInstance::EnableBackUpTimeSelect>},
    {Method, "SetShowType", nullptr, CallMethod<&PluginInstance::SetShowType>},
    {Method, "SetAxesShowNumber", nullptr, CallMethod<&PluginInstance::SetAxesShowNumber>},
    {Method, "SetTimeCursorEnable", nullptr, CallMethod<&PluginInstance::SetTimeCursorEnable>},
    {Method, "SetSearchBeginTime", nullptr, CallMethod<&PluginInstance::SetSearchBeginTime>},
    {Method, "AddRecordToSecAxes", nullptr, CallMethod<&PluginInstance::AddRecordToSecAxes>},
    {Method, "ShowSecAxes", nullptr, CallMethod<&PluginInstance::ShowSecAxes>},
    {Method, "SetUI", nullptr, CallMethod<&PluginInstance::SetUI>},
    {Method, "SetAxesSectionParam", nullptr, CallMethod<&PluginInstance::SetAxesSectionParam>},
    {Method, "setProtolForWeb", nullptr, CallMethod<&PluginInstance::setProtolForWeb>},
};

MemberSlot MemberSlots[kMemberSlotCount];

void ResolveMemberIdentifiers() {
    for (MemberSlot& slot : MemberSlots) slot = MemberSlot();
    for (MemberEntry& entry : MemberTable) {
        entry.identifier = NPN_GetStringIdentifier(entry.name);
        // A later row of a name and kind would never be reached: the first
        // row of a kind wins, as it does in the table.
        if (FindMember(entry.identifier, entry.kind) != nullptr) continue;
        uint32_t slot = FirstMemberSlot(entry.identifier);
        while (MemberSlots[slot].entry != nullptr) slot = (slot + 1) % kMemberSlotCount;
        MemberSlots[slot] = MemberSlot{entry.identifier, &entry};
    }
}
