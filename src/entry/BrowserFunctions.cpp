#include "entry/BrowserFunctions.h"

#include <cstring>

NPNetscapeFuncs browserFuncs;

namespace {

// Copies the entries from `first` up to and including `last` that lie wholly
// within the browser's `size` bytes.
void TakeEntries(const NPNetscapeFuncs& table, size_t first, size_t last) {
    const size_t end = last + sizeof(void*);
    const size_t available = table.size;
    if (available <= first) return;
    const size_t limit = end <= available ? end : first + (available - first) / sizeof(void*) * sizeof(void*);
    std::memcpy(reinterpret_cast<char*>(&browserFuncs) + first, reinterpret_cast<const char*>(&table) + first,
                limit - first);
}

}  // namespace

void TakeBrowserFunctions(const NPNetscapeFuncs& table) {
    browserFuncs = NPNetscapeFuncs();
    browserFuncs.size = table.size;
    browserFuncs.version = table.version;
    // The Java entries are never taken, whatever the browser offers; nor are
    // the popup-state, enumerate and later entries up to convertpoint.
    TakeEntries(table, offsetof(NPNetscapeFuncs, geturl), offsetof(NPNetscapeFuncs, reloadplugins));
    TakeEntries(table, offsetof(NPNetscapeFuncs, geturlnotify), offsetof(NPNetscapeFuncs, setexception));
    TakeEntries(table, offsetof(NPNetscapeFuncs, pluginthreadasynccall),
                offsetof(NPNetscapeFuncs, pluginthreadasynccall));
    TakeEntries(table, offsetof(NPNetscapeFuncs, convertpoint), offsetof(NPNetscapeFuncs, convertpoint));
}
