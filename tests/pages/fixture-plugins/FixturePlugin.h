// What every fixture plug-in of the page tests has: the least a browser
// needs to embed a plug-in of the project's MIME type, whose scriptable
// object is of the fixture's own class, FixtureClass(). A fixture defines
// FixtureClass() and FixtureNew(), its NPP_New.
#ifndef MORVANE_TESTS_FIXTURE_PLUGIN_H
#define MORVANE_TESTS_FIXTURE_PLUGIN_H

#include "BrowserAbi.h"

namespace fixture {

using namespace host;

NPClass* FixtureClass();
NPError FixtureNew(NPMIMEType, NPP, uint16_t, int16_t, char**, char**, NPSavedData*);

inline NPNetscapeFuncs* browser = nullptr;
inline NPObject* scriptable = nullptr;

inline NPError Destroy(NPP, NPSavedData**) {
    if (scriptable)
        browser->releaseobject(scriptable);
    scriptable = nullptr;
    return NPERR_NO_ERROR;
}

inline NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }

inline NPError GetValue(NPP npp, NPPVariable variable, void* value) {
    if (variable != NPPVpluginScriptableNPObject)
        return NPERR_GENERIC_ERROR;
    if (!scriptable)
        scriptable = browser->createobject(npp, FixtureClass());
    *static_cast<NPObject**>(value) = browser->retainobject(scriptable);
    return NPERR_NO_ERROR;
}

}  // namespace fixture

extern "C" host::NPError __stdcall NP_GetEntryPoints(host::NPPluginFuncs* functions) {
    functions->version = 27;
    functions->newp = fixture::FixtureNew;
    functions->destroy = fixture::Destroy;
    functions->setwindow = fixture::SetWindow;
    functions->getvalue = fixture::GetValue;
    return host::NPERR_NO_ERROR;
}

extern "C" host::NPError __stdcall NP_Initialize(host::NPNetscapeFuncs* functions) {
    fixture::browser = functions;
    return host::NPERR_NO_ERROR;
}

extern "C" host::NPError __stdcall NP_Shutdown() { return host::NPERR_NO_ERROR; }

#endif
