// A plug-in that keeps what it should give back, for the page host's report
// of it: an NPN_MemAlloc block it never frees, an object of its own it never
// releases, and a reference to a page object it never gives back, which the
// page hands it with keep(f). Everything else is the least a browser needs
// to embed it.
#include "BrowserAbi.h"

#include <cstring>

using namespace host;

namespace {

NPNetscapeFuncs* browser = nullptr;
NPObject* scriptable = nullptr;

bool HasMethod(NPObject*, NPIdentifier name) { return name == browser->getstringidentifier("keep"); }

bool Invoke(NPObject*, NPIdentifier name, const NPVariant* args, uint32_t count, NPVariant* result) {
    if (name != browser->getstringidentifier("keep") || count != 1 || args[0].type != NPVariantType_Object)
        return false;
    browser->retainobject(args[0].value.objectValue);
    result->type = NPVariantType_Void;
    return true;
}

NPClass MakeClass() {
    NPClass made;
    std::memset(&made, 0, sizeof made);
    made.structVersion = NP_CLASS_STRUCT_VERSION;
    made.hasMethod = HasMethod;
    made.invoke = Invoke;
    return made;
}

NPClass objectClass = MakeClass();

NPError New(NPMIMEType, NPP npp, uint16_t, int16_t, char**, char**, NPSavedData*) {
    browser->memalloc(64);
    browser->createobject(npp, &objectClass);
    return NPERR_NO_ERROR;
}

NPError Destroy(NPP, NPSavedData**) {
    if (scriptable)
        browser->releaseobject(scriptable);
    scriptable = nullptr;
    return NPERR_NO_ERROR;
}

NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }

NPError GetValue(NPP npp, NPPVariable variable, void* value) {
    if (variable != NPPVpluginScriptableNPObject)
        return NPERR_GENERIC_ERROR;
    if (!scriptable)
        scriptable = browser->createobject(npp, &objectClass);
    *static_cast<NPObject**>(value) = browser->retainobject(scriptable);
    return NPERR_NO_ERROR;
}

}  // namespace

extern "C" NPError __stdcall NP_GetEntryPoints(NPPluginFuncs* functions) {
    functions->version = 27;
    functions->newp = New;
    functions->destroy = Destroy;
    functions->setwindow = SetWindow;
    functions->getvalue = GetValue;
    return NPERR_NO_ERROR;
}

extern "C" NPError __stdcall NP_Initialize(NPNetscapeFuncs* functions) {
    browser = functions;
    return NPERR_NO_ERROR;
}

extern "C" NPError __stdcall NP_Shutdown() { return NPERR_NO_ERROR; }
