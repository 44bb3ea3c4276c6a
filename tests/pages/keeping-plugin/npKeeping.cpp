// A plug-in that keeps what it should give back, for the page host's report
// of it: an NPN_MemAlloc block it never frees, an object of its own it never
// releases, and a reference to a page object it never gives back, which the
// page hands it with keep(f). Everything else is the least a browser needs
// to embed it.
#include "FixturePlugin.h"

#include <cstring>

namespace fixture {

namespace {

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

}  // namespace

NPClass* FixtureClass() { return &objectClass; }

NPError FixtureNew(NPMIMEType, NPP npp, uint16_t, int16_t, char**, char**, NPSavedData*) {
    browser->memalloc(64);
    browser->createobject(npp, &objectClass);
    return NPERR_NO_ERROR;
}

}  // namespace fixture
