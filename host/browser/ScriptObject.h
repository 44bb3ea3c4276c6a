// A script object as the page's engine holds it: one reference of the
// browser's, given back when the ScriptObject goes, and calls made through
// the object's NPClass as the engine makes them (result preset to Void,
// given back with NPN_ReleaseVariantValue after a successful call).
#ifndef MORVANE_HOST_SCRIPT_OBJECT_H
#define MORVANE_HOST_SCRIPT_OBJECT_H

#include "Browser.h"
#include "Variants.h"

#include <string>
#include <vector>

namespace host {

// What a call on a script object gave: its answer (false is a failed call,
// which the page sees as an exception) and a copy of the result variant.
struct ScriptAnswer {
    bool answer;
    ValueCopy result;
};

class ScriptObject {
public:
    // Takes over one reference to object (which may be null).
    ScriptObject(Browser& browser, NPObject* object);
    ScriptObject(ScriptObject&& other) noexcept;
    virtual ~ScriptObject();
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;
    ScriptObject& operator=(ScriptObject&&) = delete;

    NPObject* Get() const;
    void Release();

    bool HasMethod(const char* name);
    ScriptAnswer Invoke(const char* name, const std::vector<NPVariant>& args = {});
    ScriptAnswer InvokeDefault(const std::vector<NPVariant>& args = {});
    bool HasProperty(const char* name);
    ScriptAnswer GetProperty(const char* name);
    bool SetProperty(const char* name, const NPVariant& value);
    bool RemoveProperty(const char* name);
    // Gives back the identifier array of a successful enumeration.
    bool Enumerate();
    ScriptAnswer Construct(const std::vector<NPVariant>& args = {});
    void Invalidate();

private:
    bool Callable() const;
    ScriptAnswer Finish(bool answer, NPVariant& result);

    Browser& browser_;
    NPObject* object_;
};

}  // namespace host

#endif
