#include "script/ScriptableObject.h"

#include <new>

#include "instance/PluginInstance.h"

void ScriptableObjectBase::Invalidate() {}
bool ScriptableObjectBase::HasMethod(NPIdentifier) { return false; }
bool ScriptableObjectBase::Invoke(NPIdentifier, const NPVariant*, uint32_t, NPVariant*) { return false; }
bool ScriptableObjectBase::InvokeDefault(const NPVariant*, uint32_t, NPVariant*) { return false; }
bool ScriptableObjectBase::HasProperty(NPIdentifier) { return false; }
bool ScriptableObjectBase::GetProperty(NPIdentifier, NPVariant*) { return false; }
bool ScriptableObjectBase::SetProperty(NPIdentifier, const NPVariant*) { return false; }
bool ScriptableObjectBase::RemoveProperty(NPIdentifier) { return false; }
bool ScriptableObjectBase::Enumerate(NPIdentifier**, uint32_t*) { return false; }
bool ScriptableObjectBase::Construct(const NPVariant*, uint32_t, NPVariant*) { return false; }

bool ScriptableObject::HasMethod(NPIdentifier name) { return FindMember(name, Method) != nullptr; }

bool ScriptableObject::Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return DispatchMember(name, Method, args, argCount, result);
}

bool ScriptableObject::InvokeDefault(const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return DispatchMember(nullptr, DefaultCall, args, argCount, result);
}

bool ScriptableObject::HasProperty(NPIdentifier name) {
    return FindMember(name, PropertySet) != nullptr || FindMember(name, PropertyGet) != nullptr;
}

bool ScriptableObject::GetProperty(NPIdentifier name, NPVariant* result) {
    return DispatchMember(name, PropertyGet, nullptr, 0, result);
}

bool ScriptableObject::SetProperty(NPIdentifier name, const NPVariant* value) {
    return DispatchMember(name, PropertySet, value, 1, nullptr);
}

bool ScriptableObject::DispatchMember(NPIdentifier name, MemberKind kind, const NPVariant* args, uint32_t argCount,
                                      NPVariant* result) {
    NPVariant scratch;
    NPVariant* answer = result != nullptr ? result : &scratch;
    answer->type = NPVariantType_Bool;
    answer->value.boolValue = false;

    const MemberEntry* entry = kind == DefaultCall ? &MemberTable[0] : FindMember(name, kind);
    if (entry == nullptr || entry->handler == nullptr) return false;
    if (npp == nullptr || npp->pdata == nullptr) return false;
    PluginInstance* instance = static_cast<PluginInstance*>(static_cast<PluginInstanceBase*>(npp->pdata));
    return (instance->*entry->handler)(args, argCount, answer);
}

namespace {

ScriptableObjectBase* ObjectOf(NPObject* npobj) { return static_cast<ScriptableObjectBase*>(npobj); }

NPObject* Allocate(NPP npp, NPClass*) noexcept { return new (std::nothrow) ScriptableObject(npp); }

void Deallocate(NPObject* npobj) noexcept {
    if (npobj != nullptr) delete ObjectOf(npobj);
}

void Invalidate(NPObject* npobj) noexcept { ObjectOf(npobj)->Invalidate(); }

bool HasMethod(NPObject* npobj, NPIdentifier name) noexcept { return ObjectOf(npobj)->HasMethod(name); }

bool Invoke(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount,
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

NPClass ScriptableObjectClass = {
    NP_CLASS_STRUCT_VERSION, Allocate, Deallocate,  Invalidate, HasMethod,      Invoke,    InvokeDefault,
    HasProperty,             GetProperty, SetProperty, RemoveProperty, Enumerate, Construct,
};
