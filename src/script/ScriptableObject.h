// The object the page scripts: an NPObject whose class callbacks forward to
// virtual operations. The base declines everything; ScriptableObject answers
// from the member table.
#ifndef NPMORVANE_SCRIPTABLE_OBJECT_H
#define NPMORVANE_SCRIPTABLE_OBJECT_H

#include "entry/NpapiRecords.h"
#include "script/MemberTable.h"

class ScriptableObjectBase : public NPObject {
public:
    ScriptableObjectBase() : NPObject() {}
    virtual ~ScriptableObjectBase() = default;
    virtual void Invalidate() noexcept;
    virtual bool HasMethod(NPIdentifier name) noexcept;
    virtual bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    virtual bool InvokeDefault(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    virtual bool HasProperty(NPIdentifier name) noexcept;
    virtual bool GetProperty(NPIdentifier name, NPVariant* result) noexcept;
    virtual bool SetProperty(NPIdentifier name, const NPVariant* value) noexcept;
    virtual bool RemoveProperty(NPIdentifier name) noexcept;
    virtual bool Enumerate(NPIdentifier** identifiers, uint32_t* count) noexcept;
    virtual bool Construct(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
};

// Final, so that the class callbacks, which only ever see objects of this
// type, call its operations directly and end in the call of the handler.
class ScriptableObject final : public ScriptableObjectBase {
public:
    explicit ScriptableObject(NPP instance) : npp(instance) {}
    ~ScriptableObject() override = default;
    bool HasMethod(NPIdentifier name) noexcept override;
    bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept override;
    bool InvokeDefault(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept override;
    bool HasProperty(NPIdentifier name) noexcept override;
    bool GetProperty(NPIdentifier name, NPVariant* result) noexcept override;
    bool SetProperty(NPIdentifier name, const NPVariant* value) noexcept override;

    // The instance gives the object up: the browser may free the NPP while it
    // still holds the object, so later calls must not reach through it.
    void Detach() { npp = nullptr; }

private:
    bool DispatchMember(NPIdentifier name, MemberKind kind, const NPVariant* args, uint32_t argCount,
                        NPVariant* result) noexcept;

    NPP npp;
};

extern NPClass ScriptableObjectClass;

#endif
