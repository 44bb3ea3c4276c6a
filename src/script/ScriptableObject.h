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
    virtual void Invalidate();
    virtual bool HasMethod(NPIdentifier name);
    virtual bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result);
    virtual bool InvokeDefault(const NPVariant* args, uint32_t argCount, NPVariant* result);
    virtual bool HasProperty(NPIdentifier name);
    virtual bool GetProperty(NPIdentifier name, NPVariant* result);
    virtual bool SetProperty(NPIdentifier name, const NPVariant* value);
    virtual bool RemoveProperty(NPIdentifier name);
    virtual bool Enumerate(NPIdentifier** identifiers, uint32_t* count);
    virtual bool Construct(const NPVariant* args, uint32_t argCount, NPVariant* result);
};

class ScriptableObject : public ScriptableObjectBase {
public:
    explicit ScriptableObject(NPP instance) : npp(instance) {}
    ~ScriptableObject() override = default;
    bool HasMethod(NPIdentifier name) override;
    bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result) override;
    bool InvokeDefault(const NPVariant* args, uint32_t argCount, NPVariant* result) override;
    bool HasProperty(NPIdentifier name) override;
    bool GetProperty(NPIdentifier name, NPVariant* result) override;
    bool SetProperty(NPIdentifier name, const NPVariant* value) override;

    // The instance gives the object up: the browser may free the NPP while it
    // still holds the object, so later calls must not reach through it.
    void Detach() { npp = nullptr; }

private:
    bool DispatchMember(NPIdentifier name, MemberKind kind, const NPVariant* args, uint32_t argCount,
                        NPVariant* result);

    NPP npp;
};

extern NPClass ScriptableObjectClass;

#endif
