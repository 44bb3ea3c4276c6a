/*
 * Carries the browser's calls on the scripted object to the handlers in the member table. Each
 * class callback turns the NPObject into a ScriptableObject and calls the matching operation;
 * calls, property reads and property writes then meet in DispatchMember, which finds the row,
 * reaches the plug-in instance through the NPP and runs the handler. Operations that
 * ScriptableObject does not override end in the base. After Detach, HasMethod still answers from
 * the table, but DispatchMember refuses every call.
 */
#include "script/ScriptableObject.h"

#include <new>

#include "instance/PluginInstance.h"
#include "log/Log.h"

// ScriptableObject inherits this, so an invalidation by the browser leaves its NPP in place;
// Detach is what cuts the link.
void ScriptableObjectBase::Invalidate() noexcept {}
bool ScriptableObjectBase::HasMethod(NPIdentifier) noexcept { return false; }
bool ScriptableObjectBase::Invoke(NPIdentifier, const NPVariant*, uint32_t, NPVariant*) noexcept { return false; }
bool ScriptableObjectBase::InvokeDefault(const NPVariant*, uint32_t, NPVariant*) noexcept { return false; }
bool ScriptableObjectBase::HasProperty(NPIdentifier) noexcept { return false; }
bool ScriptableObjectBase::GetProperty(NPIdentifier, NPVariant*) noexcept { return false; }
bool ScriptableObjectBase::SetProperty(NPIdentifier, const NPVariant*) noexcept { return false; }
bool ScriptableObjectBase::RemoveProperty(NPIdentifier) noexcept { return false; }
// The output parameters stay unwritten, so a caller may read them only after a true answer.
bool ScriptableObjectBase::Enumerate(NPIdentifier**, uint32_t*) noexcept { return false; }
bool ScriptableObjectBase::Construct(const NPVariant*, uint32_t, NPVariant*) noexcept { return false; }

bool ScriptableObject::DispatchMember(NPIdentifier name, MemberKind kind, const NPVariant* args, uint32_t argCount,
                                      NPVariant* result) noexcept {
    // A call without a result (setting a property) writes into a variant of
    // its own.
    NPVariant scratch;
    if (result == nullptr) result = &scratch;
    // Written before the first check, so that every refusal below leaves a valid boolean in the
    // result. It is also what the page receives from handlers that write no result.
    result->type = NPVariantType_Bool;
    result->value.boolValue = false;

    // A call of the object itself has no name to look up. It takes row 0, so calling it with
    // "RegionChanged" and a function registers that function as AddEventListener would.
    const MemberEntry* entry = kind == DefaultCall ? &MemberTable[0] : FindMember(name, kind);
    if (entry == nullptr) return false;
    // The first test catches a detached object, the second an NPP that carries no instance. Their
    // order matters, since pdata is read through npp.
    if (npp == nullptr || npp->pdata == nullptr) return false;
    // A void pointer knows nothing of base classes, so it must first become the base pointer it
    // was stored as. The second cast then applies any offset between base and derived class.
    PluginInstance* instance = static_cast<PluginInstance*>(static_cast<PluginInstanceBase*>(npp->pdata));
    if (!LogOn()) return entry->handler(*instance, args, argCount, result);
    const bool answered = entry->handler(*instance, args, argCount, result);
    // Logged after the handler has run, because the entry includes its answer.
    instance->LogCall(*entry, args, argCount, answered);
    return answered;
}

bool ScriptableObject::HasMethod(NPIdentifier name) noexcept { return FindMember(name, Method) != nullptr; }

bool ScriptableObject::Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount,
                              NPVariant* result) noexcept {
    return DispatchMember(name, Method, args, argCount, result);
}

bool ScriptableObject::InvokeDefault(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept {
    return DispatchMember(nullptr, DefaultCall, args, argCount, result);
}

bool ScriptableObject::HasProperty(NPIdentifier name) noexcept {
    // The rows of the member table are all methods, so both lookups end at an empty slot and the
    // answer is false until a property row is added.
    return FindMember(name, PropertySet) != nullptr || FindMember(name, PropertyGet) != nullptr;
}

bool ScriptableObject::GetProperty(NPIdentifier name, NPVariant* result) noexcept {
    return DispatchMember(name, PropertyGet, nullptr, 0, result);
}

bool ScriptableObject::SetProperty(NPIdentifier name, const NPVariant* value) noexcept {
    // The new value travels as the only argument, so a setter's row can use the same handler type
    // as a method. The null result makes DispatchMember use its own variant.
    return DispatchMember(name, PropertySet, value, 1, nullptr);
}

namespace {

// The class makes nothing but ScriptableObject objects, and the browser
// calls it with none but its own (the cast of a reference tests for none).
ScriptableObject* ObjectOf(NPObject* npobj) { return &static_cast<ScriptableObject&>(*npobj); }

// The callback is noexcept, so a throwing new would end the process; this form returns null when
// memory runs out.
NPObject* Allocate(NPP npp, NPClass*) noexcept { return new (std::nothrow) ScriptableObject(npp); }

void Deallocate(NPObject* npobj) noexcept {
    // Deleted as a ScriptableObject, since NPObject has no virtual destructor and may not lie at
    // the start of the allocated block.
    if (npobj != nullptr) delete ObjectOf(npobj);
}

void Invalidate(NPObject* npobj) noexcept { ObjectOf(npobj)->Invalidate(); }

bool HasMethod(NPObject* npobj, NPIdentifier name) noexcept { return ObjectOf(npobj)->HasMethod(name); }

// A method call is the page's most frequent call. Flattened, the callback
// holds the member lookup itself and goes from there straight to the
// handler: MoveAxes in the shipped DLL took 15.6 ns without, 11 ns with,
// against a floor of 8 (script/bench).
[[gnu::flatten]] bool Invoke(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                             NPVariant* result) noexcept {
    return ObjectOf(npobj)->Invoke(name, args, argCount, result);
}

bool InvokeDefault(NPObject* npobj, const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept {
    return ObjectOf(npobj)->InvokeDefault(args, argCount, result);
}

bool HasProperty(NPObject* npobj, NPIdentifier name) noexcept { return ObjectOf(npobj)->HasProperty(name); }

bool GetProperty(NPObject* npobj, NPIdentifier name, NPVariant* result) noexcept {
    return ObjectOf(npobj)->GetProperty(name, result);
}

bool SetProperty(NPObject* npobj, NPIdentifier name, const NPVariant* value) noexcept {
    return ObjectOf(npobj)->SetProperty(name, value);
}

bool RemoveProperty(NPObject* npobj, NPIdentifier name) noexcept { return ObjectOf(npobj)->RemoveProperty(name); }

bool Enumerate(NPObject* npobj, NPIdentifier** identifiers, uint32_t* count) noexcept {
    return ObjectOf(npobj)->Enumerate(identifiers, count);
}

bool Construct(NPObject* npobj, const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept {
    return ObjectOf(npobj)->Construct(args, argCount, result);
}

}  // namespace

// The order must be that of the NPClass fields. HasMethod, HasProperty and RemoveProperty share
// one signature, as do Deallocate and Invalidate, so the compiler would accept them swapped.
NPClass ScriptableObjectClass = {
    NP_CLASS_STRUCT_VERSION, Allocate, Deallocate,  Invalidate, HasMethod,      Invoke,    InvokeDefault,
    HasProperty,             GetProperty, SetProperty, RemoveProperty, Enumerate, Construct,
};
