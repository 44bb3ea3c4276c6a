// Event name to page callback. Keys are the plug-in's own static names,
// ordered byte for byte as strcmp orders them; lookups may use any text.
#ifndef NPMORVANE_LISTENER_MAP_H
#define NPMORVANE_LISTENER_MAP_H

#include <cstring>
#include <map>

struct NPObject;

struct EventNameOrder {
    bool operator()(const char* left, const char* right) const { return std::strcmp(left, right) < 0; }
};

typedef std::map<const char*, NPObject*, EventNameOrder> ListenerMap;

// Every name AddEventListener accepts, in the order they are entered.
extern const char* const kEventNames[32];

#endif
