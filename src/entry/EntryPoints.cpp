/*
 * Lets the browser and the plug-in exchange function tables. One call checks the browser's empty
 * plug-in table and has it filled; another checks the browser's own table, copies it into
 * browserFuncs and then resolves the member identifiers. A refused table is answered with an NPAPI
 * error and is neither filled nor copied.
 */
#include "entry/EntryPoints.h"

#include "entry/BrowserFunctions.h"
#include "log/LogEntries.h"
#include "script/MemberTable.h"

namespace {

// NPAPI minor version 27; major version 0.
constexpr uint16_t kPluginTableVersion = 27;
constexpr uint16_t kPluginTableMinimumSize = offsetof(NPPluginFuncs, setvalue) + sizeof(void*);

}  // namespace

extern "C" NPError NP_LOADDS NP_GetEntryPoints(NPPluginFuncs* pFuncs) noexcept {
    if (pFuncs == nullptr || pFuncs->size < kPluginTableMinimumSize) return NPERR_INVALID_FUNCTABLE_ERROR;
    pFuncs->version = kPluginTableVersion;
    FillPluginFunctions(*pFuncs);
    return NPERR_NO_ERROR;
}

namespace {

NPError Initialize(NPNetscapeFuncs* bFuncs) {
    if (bFuncs == nullptr) return NPERR_INVALID_FUNCTABLE_ERROR;
    // The high byte is the major version: 0x001B passes, 0x0100 is refused.
    if ((bFuncs->version >> 8) != 0) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    // A shorter table lacks entries the plug-in calls.
    if (bFuncs->size < kBrowserTableMinimumSize) return NPERR_INVALID_FUNCTABLE_ERROR;
    TakeBrowserFunctions(*bFuncs);
    // Must follow the copy, because the NPN_ wrappers call through browserFuncs.
    ResolveMemberIdentifiers();
    return NPERR_NO_ERROR;
}

}  // namespace

extern "C" NPError NP_LOADDS NP_Initialize(NPNetscapeFuncs* bFuncs) noexcept {
    // Started before the table is checked, so that a refusal can be logged too.
    StartLog();
    const NPError answer = Initialize(bFuncs);
    if (LogOn()) LogInitialize(bFuncs, answer);
    return answer;
}

extern "C" NPError NP_LOADDS NP_Shutdown() noexcept {
    if (LogOn()) LogShutdown();
    return NPERR_NO_ERROR;
}
