// The page host's browser: the project's browser, which with --trace prints
// each call between the host and the plug-in's objects as it happens, with
// the identifier, every value's NPVariant type and the answer, and the
// plug-in's retains and releases of the page's objects. Calls that may run
// other calls inside print a line when they start and one when they answer.
#ifndef MORVANE_HOST_TRACING_BROWSER_H
#define MORVANE_HOST_TRACING_BROWSER_H

#include "Browser.h"
#include "PageOutput.h"

#include <functional>
#include <map>
#include <string>

namespace host {

// "Int32 3", "Double 3.5", "String \"a\"", "Bool true", "Null", "Void",
// "Object" (with the object's name when `name` is given): what a page
// author needs to tell Int32 from Double.
using ObjectNamer = std::function<std::string(NPObject*)>;
std::string TypedValue(const NPVariant& value, const ObjectNamer& name = nullptr);
// The values one after another: "Int32 3, String \"a\"".
std::string TypedValues(const NPVariant* values, uint32_t count, const ObjectNamer& name = nullptr);

class TracingBrowser : public Browser {
public:
    // Traces only when `on`. pageClass is the class of the page's objects,
    // which tells them from the plug-in's.
    TracingBrowser(PageOutput& output, bool on, const NPClass* pageClass);

    void Trace(const std::string& line);
    // "plugin object 1", "page object 2": numbered in the order first seen.
    std::string Name(NPObject* object);

    NPObject* RetainObject(NPObject* object) override;
    void ReleaseObject(NPObject* object) override;
    bool Invoke(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                NPVariant* result) override;
    bool InvokeDefault(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                       NPVariant* result) override;
    bool GetProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result) override;
    bool SetProperty(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* value) override;
    bool HasProperty(NPP npp, NPObject* object, NPIdentifier name) override;
    bool HasMethod(NPP npp, NPObject* object, NPIdentifier name) override;
    bool Construct(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                   NPVariant* result) override;

private:
    std::string Call(const char* operation, NPObject* object, NPIdentifier name, const NPVariant* args,
                     uint32_t count);
    std::string Answer(const char* operation, bool answered, const NPVariant* result);
    ObjectNamer Namer();
    template <typename Forward>
    bool AroundCall(const char* operation, NPObject* object, NPIdentifier name, const NPVariant* args,
                    uint32_t argCount, NPVariant* result, Forward forward);
    template <typename Forward>
    bool AfterCall(const char* operation, NPObject* object, NPIdentifier name, const NPVariant* args,
                   uint32_t argCount, NPVariant* result, Forward forward);

    PageOutput& output_;
    bool on_;
    const NPClass* pageClass_;
    // The live objects named so far, by address.
    std::map<NPObject*, unsigned> numbers_;
    unsigned named_ = 0;
};

}  // namespace host

#endif
