/*
 * Supplies the browser half of NPAPI in one process, as a table of functions over malloc and free.
 * Objects made here start with one reference and are freed, by their class or by free, when the
 * last is released. Strings in a released variant go back through MemFree, so they must be blocks
 * from MemAlloc.
 */
#include "LeanBrowser.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

unsigned long blocks = 0;

void* MemAlloc(uint32_t size) {
    ++blocks;
    return std::malloc(size ? size : 1);
}

void MemFree(void* block) { std::free(block); }

// One identifier per text; they are asked for only while setting up.
NPIdentifier GetStringIdentifier(const NPUTF8* name) {
    // The identifier is the address of the owned string, which stays put as the map grows. Equal
    // texts thus give equal pointers, and callers can compare identifiers without reading them.
    static std::map<std::string, std::unique_ptr<std::string>> identifiers;
    std::unique_ptr<std::string>& identifier = identifiers[name];
    if (!identifier) identifier.reset(new std::string(name));
    return identifier.get();
}

NPObject* CreateObject(NPP npp, NPClass* objectClass) {
    // Without an allocate function the block has room for a bare NPObject, so a class with fields
    // of its own must supply one.
    NPObject* object = objectClass->allocate != nullptr ? objectClass->allocate(npp, objectClass)
                                                        : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
    if (object == nullptr) return nullptr;
    object->_class = objectClass;
    object->referenceCount = 1;
    return object;
}

NPObject* RetainObject(NPObject* object) {
    ++object->referenceCount;
    return object;
}

void ReleaseObject(NPObject* object) {
    if (--object->referenceCount > 0) return;
    if (object->_class->deallocate != nullptr)
        object->_class->deallocate(object);
    else
        std::free(object);
}

bool InvokeDefault(NPP, NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return object->_class->invokeDefault(object, args, argCount, result);
}

void ReleaseVariantValue(NPVariant* variant) {
    if (variant->type == NPVariantType_String)
        MemFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
    else if (variant->type == NPVariantType_Object)
        ReleaseObject(variant->value.objectValue);
    // A second release of the same variant then does nothing.
    variant->type = NPVariantType_Void;
}

}  // namespace

NPNetscapeFuncs* LeanBrowserFunctions() {
    static NPNetscapeFuncs table = [] {
        // Entries not set below stay null, so a path that needs another browser function must have
        // it added here first.
        NPNetscapeFuncs functions = {};
        functions.size = sizeof functions;
        functions.version = 27;
        functions.memalloc = MemAlloc;
        functions.memfree = MemFree;
        functions.getstringidentifier = GetStringIdentifier;
        functions.createobject = CreateObject;
        functions.retainobject = RetainObject;
        functions.releaseobject = ReleaseObject;
        functions.invokeDefault = InvokeDefault;
        functions.releasevariantvalue = ReleaseVariantValue;
        return functions;
    }();
    return &table;
}

unsigned long LeanBrowserBlocks() { return blocks; }
