/*
 * Ties each method name of the page to its handler and files the rows by the browser's
 * identifiers. ResolveMemberIdentifiers must run before the first lookup: until then the slots are
 * empty and FindMember answers null for every name.
 */
#include "script/MemberTable.h"

#include "entry/BrowserFunctions.h"
#include "instance/PluginInstance.h"

// Row 0 also serves calls of the object itself.
MemberEntry MemberTable[kMemberCount] = {
    {Method, "AddEventListener", nullptr, &PluginInstance::AddEventListener},
    {Method, "EnlargeAxes", nullptr, &PluginInstance::EnlargeAxes},
    {Method, "SetSelectionByTime", nullptr, &PluginInstance::SetSelectionByTime},
    {Method, "MoveAxes", nullptr, &PluginInstance::MoveAxes},
    {Method, "AddRecordInfo", nullptr, &PluginInstance::AddRecordInfo},
    {Method, "ClearAllAxesRecordInfo", nullptr, &PluginInstance::ClearAllAxesRecordInfo},
    {Method, "SetNetPlayTime", nullptr, &PluginInstance::SetNetPlayTime},
    {Method, "ClearRecordInfo", nullptr, &PluginInstance::ClearRecordInfo},
    {Method, "EnableBackUpTimeSelect", nullptr, &PluginInstance::EnableBackUpTimeSelect},
    {Method, "SetShowType", nullptr, &PluginInstance::SetShowType},
    {Method, "SetAxesShowNumber", nullptr, &PluginInstance::SetAxesShowNumber},
    {Method, "SetTimeCursorEnable", nullptr, &PluginInstance::SetTimeCursorEnable},
    {Method, "SetSearchBeginTime", nullptr, &PluginInstance::SetSearchBeginTime},
    {Method, "AddRecordToSecAxes", nullptr, &PluginInstance::AddRecordToSecAxes},
    {Method, "ShowSecAxes", nullptr, &PluginInstance::ShowSecAxes},
    {Method, "SetUI", nullptr, &PluginInstance::SetUI},
    {Method, "SetAxesSectionParam", nullptr, &PluginInstance::SetAxesSectionParam},
    {Method, "setProtolForWeb", nullptr, &PluginInstance::setProtolForWeb},
};

// The kinds start at 1 and index this array directly, which is why it has one table more than
// there are kinds.
MemberSlot MemberSlots[PropertySet + 1][kMemberSlotCount];

void ResolveMemberIdentifiers() {
    // Emptied first, so that a repeated run leaves no row filed under an earlier identifier.
    for (MemberSlot (&slots)[kMemberSlotCount] : MemberSlots) {
        for (MemberSlot& slot : slots) slot = MemberSlot();
    }
    for (MemberEntry& entry : MemberTable) {
        entry.identifier = NPN_GetStringIdentifier(entry.name);
        // A later row of a name and kind would never be reached: the first
        // row of a kind wins, as it does in the table.
        MemberSlot& slot = SlotOf(MemberSlots[entry.kind], entry.identifier);
        // An empty slot means the identifier is new for this kind. The identifier is stored with
        // the row because SlotOf compares it to recognize the slot.
        if (slot.entry == nullptr) slot = MemberSlot{entry.identifier, &entry};
    }
}
