// A plug-in that breaks the calling convention on purpose, for the page
// host's check: the construct callback of its object takes 12 bytes of its
// caller's arguments off the stack, as the release DLL's did when the
// compiler folded it into a thiscall member function (the object in ECX, the
// other three arguments popped). Everything else is the least a browser needs
// to embed it.
#include "BrowserAbi.h"

#include <cstring>

using namespace host;

namespace {

NPNetscapeFuncs* browser = nullptr;
NPObject* scriptable = nullptr;

bool __stdcall ConstructPoppingItsArguments(NPObject*, const NPVariant*, uint32_t) { return false; }

NPClass MakeClass() {
    NPClass made;
    std::memset(&made, 0, sizeof made);
    made.structVersion = NP_CLASS_STRUCT_VERSION;
    // The very fault the check is for: a stdcall function in a cdecl slot.
    made.construct = reinterpret_cast<NPConstructFunctionPtr>(reinterpret_cast<void*>(ConstructPoppingItsArguments));
    return made;
}

NPClass objectClass = MakeClass();

NPError New(NPMIMEType, NPP, uint16_t, int16_t, char**, char**, NPSavedData*) { return NPERR_NO_ERROR; }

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
