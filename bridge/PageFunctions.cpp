/*
 * Gives the plug-in an object class that stands for a page's function. Default calls go to the
 * object's owner with the page and the function's number, and freeing the object tells the owner
 * to forget that function. Allocate leaves the owner null, so the creator must fill in the fields
 * before a call can succeed.
 */
#include "PageFunctions.h"

namespace bridge {

using namespace host;

namespace {

// The class's functions are called by the plug-in: nothing is thrown here.
NPObject* Allocate(NPP, NPClass*) {
    auto* object = new (std::nothrow) PageFunctionObject;
    if (object) {
        object->owner = nullptr;
        object->function = 0;
    }
    return object;
}

void Deallocate(NPObject* object) {
    auto* page = static_cast<PageFunctionObject*>(object);
    try {
        // An object can be freed before it was given an owner.
        if (page->owner)
            page->owner->ForgetPageFunction(page->page, page->function);
    } catch (...) {
    }
    // Reached even when the owner throws, so the object is freed either way.
    delete page;
}

void Invalidate(NPObject*) {}
bool HasName(NPObject*, NPIdentifier) { return false; }
bool Invoke(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant*) { return false; }

bool InvokeDefault(NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result) {
    auto* page = static_cast<PageFunctionObject*>(object);
    try {
        if (!page->owner || !page->owner->CallPageFunction(page->page, page->function, args, count))
            return false;
    } catch (...) {
        // An exception counts as a failed call.
        return false;
    }
    // The caller may pass no result; otherwise it is set to void, so that no unset value is read.
    if (result)
        result->type = NPVariantType_Void;
    return true;
}

bool GetProperty(NPObject*, NPIdentifier, NPVariant*) { return false; }
bool SetProperty(NPObject*, NPIdentifier, const NPVariant*) { return false; }
bool RemoveProperty(NPObject*, NPIdentifier) { return false; }
bool Enumerate(NPObject*, NPIdentifier**, uint32_t*) { return false; }
bool Construct(NPObject*, const NPVariant*, uint32_t, NPVariant*) { return false; }

// The entries follow the order of NPClass's members. HasName serves twice, for methods and for
// properties.
NPClass functionClass = {NP_CLASS_STRUCT_VERSION, Allocate,    Deallocate,  Invalidate,     HasName,
                         Invoke,                  InvokeDefault, HasName,   GetProperty,    SetProperty,
                         RemoveProperty,          Enumerate,   Construct};

}  // namespace

const NPClass* PageFunctionClass() { return &functionClass; }

}  // namespace bridge
