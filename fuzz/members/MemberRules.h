// What the page may expect of the plug-in's script members, written from
// the published script interface and not from the plug-in's code: which
// names exist, what each method accepts, how numbers, flags and texts reach
// the component, what the page gets back and which callbacks are kept.
#ifndef MORVANE_FUZZ_MEMBER_RULES_H
#define MORVANE_FUZZ_MEMBER_RULES_H

#include <cstdint>
#include <string>

#include "WatchingComponent.h"
#include "entry/NpapiRecords.h"

constexpr int kMemberNames = 18;
extern const char* const kMemberName[kMemberNames];
constexpr int kListenerNames = 32;
extern const char* const kListenerName[kListenerNames];

// The member of that exact name, or -1.
int MemberRow(const std::string& name);
bool IsListenerName(const std::string& name);

// The number rule: an Int32 as it is; a Double truncated toward zero and
// taken modulo 2^32 as a signed value; NaN, infinities and magnitudes of
// 2^63 or more give 0.
int32_t NumberRule(const NPVariant& number);

// The block a text must reach the component in: its UTF8Length bytes and
// one zero byte.
std::string TextBlock(const NPString& text);

// What the plug-in and the component are like at the time of a call.
struct Situation {
    bool attached;         // the object still belongs to a live instance
    bool hasComponent;
    bool componentAnswer;  // what the component's bool operations answer
    bool allocationFails;  // the next NPN_MemAlloc gives nothing
};

struct Expected {
    bool answer = false;
    bool result = false;  // the Bool the page receives
    bool callsComponent = false;
    ComponentCall call{Operation::Reserved, {}};
    unsigned requests = 0;  // NPN_MemAlloc requests
    // AddEventListener: the callback now stored under `eventName`.
    bool registers = false;
    std::string eventName;
    NPObject* callback = nullptr;
};

// A call of member `row` (-1: no such member), or of the object itself
// (row 0), with these arguments.
Expected ExpectCall(int row, const NPVariant* args, uint32_t argCount, const Situation& situation);

#endif
