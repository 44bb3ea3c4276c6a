// The three functions the DLL exports to the browser.
#ifndef NPMORVANE_ENTRY_POINTS_H
#define NPMORVANE_ENTRY_POINTS_H

#include "entry/NpapiRecords.h"

extern "C" {
NPError NP_LOADDS NP_GetEntryPoints(NPPluginFuncs* pFuncs) noexcept;
NPError NP_LOADDS NP_Initialize(NPNetscapeFuncs* bFuncs) noexcept;
NPError NP_LOADDS NP_Shutdown() noexcept;
}

// Fills the plug-in's part of the browser's NPPluginFuncs.
void FillPluginFunctions(NPPluginFuncs& table) noexcept;

#endif
