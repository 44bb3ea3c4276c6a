// The static description of the script members of the plug-in's object.
#ifndef NPMORVANE_MEMBER_TABLE_H
#define NPMORVANE_MEMBER_TABLE_H

#include "entry/NpapiRecords.h"

class PluginInstance;

enum MemberKind : int32_t { DefaultCall = 1, Method = 2, PropertyGet = 3, PropertySet = 4 };

// A script member: a plain function given the instance, so that a call
// through a row is one indirect jump into the member's own code.
using MemberFunction = bool(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                            NPVariant* result) noexcept;
using MemberHandler = MemberFunction*;

struct MemberEntry {
    MemberKind kind;
    const char* name;
    NPIdentifier identifier;
    MemberHandler handler;
};

constexpr uint32_t kMemberCount = 18;
extern MemberEntry MemberTable[kMemberCount];

// Gives every row the browser's identifier for its name, and files the rows
// by identifier for FindMember.
void ResolveMemberIdentifiers();

// The rows filed by identifier, one table for each kind of member: an
// open-addressed table, kept under a third full so that a name that is no
// member mostly stops at the first slot it looks at, as soon as a member is
// found.
struct MemberSlot {
    NPIdentifier identifier;
    const MemberEntry* entry;  // null: the slot is empty
};
constexpr uint32_t kMemberSlotBits = 6;
constexpr uint32_t kMemberSlotCount = 1u << kMemberSlotBits;
static_assert(kMemberSlotCount >= 3 * kMemberCount, "a third full at most");
extern MemberSlot MemberSlots[PropertySet + 1][kMemberSlotCount];  // by kind

// Where a search for an identifier starts: the top bits of the identifier's
// low 32 bits times 2^32 / phi, which spreads aligned addresses and small
// numbers alike.
inline uint32_t FirstMemberSlot(NPIdentifier name) {
    const uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
    return (low * 0x9E3779B9u) >> (32 - kMemberSlotBits);
}

// The slot of `slots` that holds `name`, or else the empty slot where a
// search for it ends. A slot answers when it holds the name or is empty, and
// an empty slot holds no row: a member is found by one comparison.
inline MemberSlot& SlotOf(MemberSlot* slots, NPIdentifier name) {
    uint32_t slot = FirstMemberSlot(name);
    while (slots[slot].identifier != name && slots[slot].entry != nullptr) slot = (slot + 1) % kMemberSlotCount;
    return slots[slot];
}

// The first row of the kind whose identifier is `name`, or null.
inline const MemberEntry* FindMember(NPIdentifier name, MemberKind kind) {
    return SlotOf(MemberSlots[kind], name).entry;
}

#endif
