// Where the page's engine meets the browser's objects, converting values
// both ways as a browser does.
//
// The page sees an object of the plug-in as Firefox shows an <embed>
// element, as a callable proxy: reading a name the plug-in knows as a method
// (hasMethod) gives a function that calls it (invoke), the same function
// each time; reading any other name asks hasProperty and then getProperty;
// `in` asks both; writing a property of the plug-in calls setProperty, and
// writing any other name makes it the page's own property of the element,
// which reads give back from then on; a name that neither has comes from the
// element's prototype (String(plugin) is "[object HTMLEmbedElement]") or is
// undefined; calling the object itself calls invokeDefault. Each wrapper holds one reference, given back when the
// engine collects it. A false answer from the plug-in throws an Error with
// the message browsers give a failed plug-in call.
//
// The plug-in sees a function or object of the page as an object of the
// host whose invokeDefault calls it, synchronously and re-entrantly; the
// same page object is always the same NPObject while the plug-in holds it,
// and comes back to the page as itself.
#ifndef MORVANE_HOST_SCRIPT_BRIDGE_H
#define MORVANE_HOST_SCRIPT_BRIDGE_H

#include "ArgumentList.h"
#include "Browser.h"
#include "NumberRule.h"
#include "PageRuntime.h"

#include <map>
#include <string>
#include <vector>

namespace host {

struct PageObject;

class ScriptBridge {
public:
    ScriptBridge(PageRuntime& runtime, Browser& browser, NumberMode numbers);
    virtual ~ScriptBridge();
    ScriptBridge(const ScriptBridge&) = delete;
    ScriptBridge& operator=(const ScriptBridge&) = delete;

    static ScriptBridge& Of(duk_context* context);
    // The class of the objects that stand for the page's functions and objects.
    static const NPClass* PageObjectClass();
    // Whether the value at index is the page's view of a plug-in object.
    static bool IsPluginObject(duk_context* context, duk_idx_t index);

    // Pushes the page's view of a value from the plug-in. Takes no reference
    // over: an object gets a wrapper with a reference of its own.
    virtual void PushValue(const NPVariant& value);
    virtual void PushObject(NPObject* object);
    // The same for the scriptable object of an embedding, which the page
    // sees as the element itself: the names the plug-in does not have are
    // those of the element object at index.
    virtual void PushElementObject(NPObject* object, duk_idx_t element);

    // The plug-in's view of the page's value at index, for an argument:
    // its bytes and its reference live as long as the list.
    virtual NPVariant ToArgument(duk_idx_t index, ArgumentList& arguments);
    // For a value the plug-in receives and gives back itself with
    // NPN_ReleaseVariantValue: a string in an NPN_MemAlloc block, an object
    // with a reference for the receiver.
    virtual NPVariant ToResult(duk_idx_t index);

    // Calls from the page into an object of the plug-in, with `count`
    // values from index `first` as arguments. On success the value the
    // plug-in gave is pushed; false when the plug-in answered false.
    virtual bool InvokeDefault(NPObject* object, duk_idx_t first, duk_idx_t count, bool construct);
    virtual bool Invoke(NPObject* object, const char* name, size_t length, duk_idx_t first, duk_idx_t count);
    enum class Member { Method, Property, Absent, Failed };
    // Property: its value is pushed. Nothing is pushed otherwise.
    virtual Member Get(NPObject* object, const char* name, size_t length);
    virtual bool Has(NPObject* object, const char* name, size_t length);
    virtual bool HasProperty(NPObject* object, const char* name, size_t length);
    virtual bool Set(NPObject* object, const char* name, size_t length, duk_idx_t value);

    // The reference counts of the page's objects that the plug-in still holds.
    std::vector<uint32_t> HeldPageObjects() const;

    // Destroys the page's heap, giving back every reference of the page's
    // wrappers. Page objects the plug-in still holds answer false from then on.
    virtual void Close();

    // For the class of the page's objects and the wrappers' finalizer.
    bool CallPageObject(PageObject& object, const NPVariant* args, uint32_t count, NPVariant* result);
    void ForgetPageObject(PageObject& object);
    void ReleaseWrapped(NPObject* object);

private:
    void PushWrapper(NPObject* object, duk_idx_t element = DUK_INVALID_INDEX);
    NPVariant PlainValue(duk_idx_t index) const;
    bool IsText(duk_idx_t index) const;
    bool IsObject(duk_idx_t index) const;
    // The NPObject for the page's object at index, with a new reference for
    // the caller; null for a value that cannot be one.
    NPObject* ObjectFor(duk_idx_t index);
    NPObject* WrappedObject(duk_idx_t index);
    void PushPageObject(uint32_t id);
    NPIdentifier Identifier(const char* name, size_t length);
    // Pushes a result the page's call received and gives it back.
    void Take(NPVariant& result);
    friend duk_ret_t RunPageCall(duk_context* context, void* data);

    PageRuntime& runtime_;
    Browser& browser_;
    NumberMode numbers_;
    bool closing_ = false;
    uint32_t nextId_ = 0;
    std::map<void*, PageObject*> pageObjects_;  // by the page object's heap address
};

}  // namespace host

#endif
