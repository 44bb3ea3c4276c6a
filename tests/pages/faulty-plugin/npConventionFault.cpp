// A plug-in that breaks the calling convention on purpose, for the page
// host's check: the construct callback of its object takes 12 bytes of its
// caller's arguments off the stack, as the release DLL's did when the
// compiler folded it into a thiscall member function (the object in ECX, the
// other three arguments popped). Everything else is the least a browser needs
// to embed it.
#include "FixturePlugin.h"

#include <cstring>

namespace fixture {

namespace {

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

}  // namespace

NPClass* FixtureClass() { return &objectClass; }

NPError FixtureNew(NPMIMEType, NPP, uint16_t, int16_t, char**, char**, NPSavedData*) { return NPERR_NO_ERROR; }

}  // namespace fixture
