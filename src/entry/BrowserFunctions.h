// The plug-in's copy of the browser's function table and the wrappers through
// which everything else reaches the browser.
#ifndef NPMORVANE_BROWSER_FUNCTIONS_H
#define NPMORVANE_BROWSER_FUNCTIONS_H

#include "entry/NpapiRecords.h"

extern NPNetscapeFuncs browserFuncs;

// The entries the plug-in calls all end here; a shorter table lacks some.
constexpr uint32_t kBrowserTableMinimumSize = offsetof(NPNetscapeFuncs, releasevariantvalue) + sizeof(void*);

// Takes the browser's table into browserFuncs. The browser's `size` says how
// much of its table exists: nothing beyond it is read, and entries it does
// not cover stay null.
void TakeBrowserFunctions(const NPNetscapeFuncs& table);

// The wrappers are inline: each is one call through the table.
inline void* NPN_MemAlloc(uint32_t size) { return browserFuncs.memalloc(size); }
inline void NPN_MemFree(void* ptr) { browserFuncs.memfree(ptr); }
inline NPObject* NPN_CreateObject(NPP npp, NPClass* aClass) { return browserFuncs.createobject(npp, aClass); }
inline NPObject* NPN_RetainObject(NPObject* obj) { return browserFuncs.retainobject(obj); }
inline void NPN_ReleaseObject(NPObject* obj) { browserFuncs.releaseobject(obj); }
inline NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name) { return browserFuncs.getstringidentifier(name); }
inline bool NPN_InvokeDefault(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return browserFuncs.invokeDefault(npp, obj, args, argCount, result);
}
inline void NPN_ReleaseVariantValue(NPVariant* variant) { browserFuncs.releasevariantvalue(variant); }

#endif
