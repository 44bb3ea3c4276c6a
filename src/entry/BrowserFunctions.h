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

void* NPN_MemAlloc(uint32_t size);
void NPN_MemFree(void* ptr);
NPObject* NPN_CreateObject(NPP npp, NPClass* aClass);
NPObject* NPN_RetainObject(NPObject* obj);
void NPN_ReleaseObject(NPObject* obj);
NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name);
bool NPN_InvokeDefault(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount, NPVariant* result);
void NPN_ReleaseVariantValue(NPVariant* variant);

#endif
