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

void* NPN_MemAlloc(uint32_t size) { return browserFuncs.memalloc(size); }

void NPN_MemFree(void* ptr) { browserFuncs.memfree(ptr); }

NPObject* NPN_CreateObject(NPP npp, NPClass* aClass) { return browserFuncs.createobject(npp, aClass); }

NPObject* NPN_RetainObject(NPObject* obj) { return browserFuncs.retainobject(obj); }

void NPN_ReleaseObject(NPObject* obj) { browserFuncs.releaseobject(obj); }

NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name) { return browserFuncs.getstringidentifier(name); }

bool NPN_InvokeDefault(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return browserFuncs.invokeDefault(npp, obj, args, argCount, result);
}

void NPN_ReleaseVariantValue(NPVariant* variant) { browserFuncs.releasevariantvalue(variant); }
