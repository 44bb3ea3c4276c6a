// The static description of the script members of the plug-in's object.
#ifndef NPMORVANE_MEMBER_TABLE_H
#define NPMORVANE_MEMBER_TABLE_H

#include "entry/NpapiRecords.h"

class PluginInstance;

enum MemberKind : int32_t { DefaultCall = 1, Method = 2, PropertyGet = 3, PropertySet = 4 };

typedef bool (PluginInstance::*MemberHandler)(const NPVariant* args, uint32_t argCount, NPVariant* result);

struct MemberEntry {
    MemberKind kind;
    const char* name;
    NPIdentifier identifier;
    MemberHandler handler;
};

constexpr uint32_t kMemberCount = 18;
extern MemberEntry MemberTable[kMemberCount];

// Gives every row the browser's identifier for its name.
void ResolveMemberIdentifiers();

// The first row of the kind whose identifier is `name`, or null.
const MemberEntry* FindMember(NPIdentifier name, MemberKind kind);

#endif
