// Event name to page callback: exactly the 32 names that AddEventListener
// accepts, for the registry's whole life, each with at most one callback. A
// fixed table kept in strcmp order, so nothing is allocated per entry.
#ifndef NPMORVANE_LISTENER_MAP_H
#define NPMORVANE_LISTENER_MAP_H

#include <cstddef>

struct NPObject;

class ListenerMap {
public:
    static constexpr size_t kNameCount = 32;

    ListenerMap();

    // The callback slot of the name that equals the text byte for byte up to
    // its zero, or null: a name outside the list is never added.
    NPObject** Find(const char* name);
    NPObject* const* Find(const char* name) const;

    // The slots in the strcmp order of their names.
    NPObject** begin() { return callbacks; }
    NPObject** end() { return callbacks + kNameCount; }
    size_t size() const { return kNameCount; }

private:
    NPObject* callbacks[kNameCount];
};

// Every name AddEventListener accepts, in strcmp order: the names of the
// registry's slots.
extern const char* const kEventNames[ListenerMap::kNameCount];

#endif
