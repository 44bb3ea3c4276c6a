// The engine unwinds with longjmp and knows nothing of C++ exceptions, so
// every operation that the engine's functions or the plug-in call catches
// its own and answers as a failed call.
#include "ScriptBridge.h"

#include "DomSupport.h"
#include "EngineText.h"
#include "PageErrors.h"
#include "RunActivity.h"
#include "TracingBrowser.h"
#include "Variants.h"

#include <cstring>

namespace host {

// A function or object of the page as the plug-in holds it. The page's value
// itself stays in the heap's stash under `id` while this object lives.
struct PageObject : NPObject {
    // Null until ObjectFor has registered the object, and again once the bridge has closed or
    // forgotten it. The class's functions test it before they use the bridge.
    ScriptBridge* bridge = nullptr;
    // Taken from the bridge's nextId_ when the object is registered.
    uint32_t id = 0;
    // The value's address in the engine's heap and its key in pageObjects_. It identifies the
    // value only as long as the stash entry keeps that value from being collected.
    void* heapAddress = nullptr;
};

namespace {

// What browsers tell the page when a plug-in answers a call, or a property
// write, with false.
const char FailedCallMessage[] = "Error calling method on NPObject!";
const char FailedSetMessage[] = "Error setting property on NPObject!";
const char StashBridge[] = "bridge";
const char StashPageObjects[] = "pageObjects";
const char StashHandler[] = "pluginObjectHandler";
const char StashElement[] = "elementPrototype";
// Hidden names are out of the page's reach and bypass a proxy's traps.
const char* const WrappedKey = DUK_HIDDEN_SYMBOL("npobject");
// Kept on the wrapper's target so that the finalizer finds the bridge without going through the
// stash.
const char* const BridgeKey = DUK_HIDDEN_SYMBOL("bridge");
// On a method's function: the target it was read from. The reference keeps the target, and with it
// the plug-in's object, alive while the page holds nothing but the function.
const char* const TargetKey = DUK_HIDDEN_SYMBOL("target");
const char* const NameKey = DUK_HIDDEN_SYMBOL("name");
// On a wrapper's target: the page's own properties of the element, and the
// functions of the methods read so far.
const char* const ExpandoKey = DUK_HIDDEN_SYMBOL("expando");
const char* const MethodsKey = DUK_HIDDEN_SYMBOL("methods");
// On the target of an HTML page's element: the element's own members.
const char* const ElementKey = DUK_HIDDEN_SYMBOL("element");

NPObject* AllocatePageObject(NPP, NPClass*) {
    try {
        return new PageObject;
    } catch (...) {
        return nullptr;
    }
}

// The bridge's records are keyed by the object's id and heap address, so they are removed before
// the delete. With no bridge there are no records to remove.
void DeallocatePageObject(NPObject* object) {
    auto* page = static_cast<PageObject*>(object);
    if (page->bridge)
        page->bridge->ForgetPageObject(*page);
    delete page;
}

bool InvokePageObject(NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result) {
    auto* page = static_cast<PageObject*>(object);
    return page->bridge && page->bridge->CallPageObject(*page, args, count, result);
}

// Of the operations on an object only invokeDefault is filled in: the plug-in can call a page
// object, but this table offers it no members. All page objects share the table, so its address
// also tells them from the plug-in's own objects, as PushObject does.
NPClass PageClass = {
    NP_CLASS_STRUCT_VERSION,
    AllocatePageObject,
    DeallocatePageObject,
    nullptr,
    nullptr,
    nullptr,
    InvokePageObject,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

duk_ret_t ThrowCallFailed(duk_context* context) { return ThrowPageError(context, DUK_ERR_ERROR, "%s", FailedCallMessage); }

// Answers null when the key is missing or holds no pointer, so callers need just one test. A
// negative index works because it is resolved before anything is pushed.
void* HiddenPointer(duk_context* context, duk_idx_t object, const char* key) {
    duk_get_prop_string(context, object, key);
    void* pointer = duk_get_pointer(context, -1);
    duk_pop(context);
    return pointer;
}

// The wrapper's target: calling the wrapper calls the plug-in's object.
duk_ret_t CallDefault(duk_context* context) {
    // Counted before anything else is pushed: the page's arguments are the stack entries 0 to
    // count - 1.
    duk_idx_t count = duk_get_top(context);
    bool construct = duk_is_constructor_call(context) != 0;
    // The proxy passes calls on to its target, so the current function is the target that carries
    // the hidden pointers.
    duk_push_current_function(context);
    auto* object = static_cast<NPObject*>(HiddenPointer(context, -1, WrappedKey));
    duk_pop(context);
    // On success InvokeDefault has left the result on top of the stack, where the return of 1
    // picks it up.
    if (!object || !ScriptBridge::Of(context).InvokeDefault(object, 0, count, construct))
        return ThrowCallFailed(context);
    return 1;
}

// Gives back the reference that PushWrapper took. The engine may run a finalizer more than once
// for an object, so the pointer is cleared before the release; a second run finds null and
// releases nothing.
duk_ret_t FinalizeWrapper(duk_context* context) {
    auto* object = static_cast<NPObject*>(HiddenPointer(context, 0, WrappedKey));
    auto* bridge = static_cast<ScriptBridge*>(HiddenPointer(context, 0, BridgeKey));
    if (object && bridge) {
        duk_push_pointer(context, nullptr);
        duk_put_prop_string(context, 0, WrappedKey);
        bridge->ReleaseWrapped(object);
    }
    return 0;
}

// A method read from a wrapper: calling it invokes the method by name.
duk_ret_t CallMember(duk_context* context) {
    duk_idx_t count = duk_get_top(context);
    duk_push_current_function(context);
    duk_get_prop_string(context, -1, TargetKey);
    // The object is read from the target at each call and not stored in the function, so a call
    // after the target's finalizer has run finds null and fails as an ordinary script error.
    auto* object = static_cast<NPObject*>(HiddenPointer(context, -1, WrappedKey));
    duk_get_prop_string(context, -2, NameKey);
    duk_size_t length = 0;
    // The function keeps the name, so the text stays valid after the pop.
    const char* name = duk_get_lstring(context, -1, &length);
    duk_pop_3(context);
    if (!object || !name || !ScriptBridge::Of(context).Invoke(object, name, length, 0, count))
        return ThrowCallFailed(context);
    return 1;
}

// [ ] -> [ object ]: the hidden object under key on the target at index,
// made on first use. It inherits nothing, so only what was put in it is in it.
void PushHiddenObject(duk_context* context, duk_idx_t target, const char* key) {
    // A missing property also pushes a value, undefined, which has to go before the new object is
    // made.
    if (duk_get_prop_string(context, target, key))
        return;
    duk_pop(context);
    duk_push_bare_object(context);
    duk_dup(context, -1);
    duk_put_prop_string(context, target, key);
}

// [ ... object ] -> [ ... ]: whether the object has the name at index 1.
bool PoppedHas(duk_context* context) {
    duk_dup(context, 1);
    bool has = duk_has_prop(context, -2) != 0;
    duk_pop(context);
    return has;
}

// Whether the page stored a property of its own under the name at index 1.
bool HasExpando(duk_context* context) {
    PushHiddenObject(context, 0, ExpandoKey);
    return PoppedHas(context);
}

// The method's function, the same one each time the page reads it.
void PushMethod(duk_context* context) {
    // The functions are kept by name, so plugin.play === plugin.play holds for a method of that
    // name.
    PushHiddenObject(context, 0, MethodsKey);
    duk_dup(context, 1);
    if (duk_get_prop(context, -2)) {
        duk_remove(context, -2);
        return;
    }
    duk_pop(context);
    duk_push_c_function(context, CallMember, DUK_VARARGS);
    duk_dup(context, 0);
    duk_put_prop_string(context, -2, TargetKey);
    duk_dup(context, 1);
    duk_put_prop_string(context, -2, NameKey);
    // The stack is now [ methods function name function ] after the second copy, so -4 is the
    // table. The put takes the upper two and leaves the function to be returned.
    duk_dup(context, 1);
    duk_dup(context, -2);
    duk_put_prop(context, -4);
    duk_remove(context, -2);
}

// [ ] -> [ members ]: the element's own members: those of the page's
// element for an embedding of an HTML page, else those every <embed> has.
void PushElementMembers(duk_context* context) {
    if (duk_get_prop_string(context, 0, ElementKey))
        return;
    duk_pop(context);
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashElement);
    duk_remove(context, -2);
}

// What a name the plug-in does not know gives on an element: the element's
// own member (toString), else undefined.
void PushElementMember(duk_context* context) {
    PushElementMembers(context);
    duk_dup(context, 1);
    // The read goes to the element itself, so a getter there runs with the element as its this
    // value and not with the wrapper.
    duk_get_prop(context, -2);
    duk_remove(context, -2);
}

// Whether the element has a member under the name at index 1.
bool HasElementMember(duk_context* context) {
    PushElementMembers(context);
    return PoppedHas(context);
}

// get(target, key, receiver). The page sees the plug-in's object as Firefox
// shows an <embed> element: its own properties first, then the plug-in's
// members, then the element's prototype.
duk_ret_t TrapGet(duk_context* context) {
    auto* object = static_cast<NPObject*>(HiddenPointer(context, 0, WrappedKey));
    // The pointer is null once the target has been finalized. Keys that are no names are not
    // passed to the plug-in.
    if (!object || !dom::IsName(context, 1)) {
        duk_push_undefined(context);
        return 1;
    }
    // The page's own properties are plain values on an object that inherits
    // nothing, so reading one tells whether there is one.
    PushHiddenObject(context, 0, ExpandoKey);
    duk_dup(context, 1);
    // The value found is on top and is the trap's answer; what lies below it is dropped with the
    // call's stack.
    if (duk_get_prop(context, -2))
        return 1;
    duk_pop_2(context);
    duk_size_t length = 0;
    const char* name = duk_get_lstring(context, 1, &length);
    // Get pushes a value only when it answers Property. The method and absent cases push theirs
    // here, and Failed ends in a script error.
    switch (ScriptBridge::Of(context).Get(object, name, length)) {
    case ScriptBridge::Member::Method:
        PushMethod(context);
        return 1;
    case ScriptBridge::Member::Property:
        return 1;
    case ScriptBridge::Member::Absent:
        PushElementMember(context);
        return 1;
    case ScriptBridge::Member::Failed:
        break;
    }
    return ThrowCallFailed(context);
}

// has(target, key)
duk_ret_t TrapHas(duk_context* context) {
    auto* object = static_cast<NPObject*>(HiddenPointer(context, 0, WrappedKey));
    duk_size_t length = 0;
    // The text belongs to the key at index 1, which stays on the stack for the whole trap, so the
    // pointer remains valid through the calls below.
    const char* name = dom::IsName(context, 1) ? duk_get_lstring(context, 1, &length) : nullptr;
    // Asked from the cheapest to the last resort in the order TrapGet reads them, so a name that
    // gives a value there is also reported as present here.
    bool has = object && name &&
               (HasExpando(context) || ScriptBridge::Of(context).Has(object, name, length) || HasElementMember(context));
    duk_push_boolean(context, has);
    return 1;
}

// set(target, key, value, receiver): a property of the plug-in's gets
// setProperty; a member of an HTML page's element is the element's to set;
// any other name becomes the page's own property of the element.
duk_ret_t TrapSet(duk_context* context) {
    auto* object = static_cast<NPObject*>(HiddenPointer(context, 0, WrappedKey));
    duk_size_t length = 0;
    const char* name = dom::IsName(context, 1) ? duk_get_lstring(context, 1, &length) : nullptr;
    // A name the page has already stored stays the page's, even if the plug-in gains a property of
    // that name later. This matches TrapGet, which looks at the page's own properties first.
    const bool own = name && HasExpando(context);
    if (object && name && !own && ScriptBridge::Of(context).HasProperty(object, name, length)) {
        if (!ScriptBridge::Of(context).Set(object, name, length, 2))
            return ThrowPageError(context, DUK_ERR_ERROR, "%s", FailedSetMessage);
        // The trap must answer true, as false would count as a refused write and throw in strict
        // code.
        duk_push_true(context);
        return 1;
    }
    // Restricted to wrappers with an element of their own. Without one the members come from an
    // object shared by all such wrappers, so writing toString there would change them all; the
    // name goes to the page's own properties below and hides the shared member for this wrapper
    // alone.
    if (name && !own && duk_has_prop_string(context, 0, ElementKey) && HasElementMember(context)) {
        PushElementMembers(context);
        duk_dup(context, 1);
        duk_dup(context, 2);
        duk_put_prop(context, -3);
        duk_push_true(context);
        return 1;
    }
    PushHiddenObject(context, 0, ExpandoKey);
    duk_dup(context, 1);
    duk_dup(context, 2);
    duk_put_prop(context, -3);
    duk_push_true(context);
    return 1;
}

duk_ret_t ElementToString(duk_context* context) {
    duk_push_string(context, "[object HTMLEmbedElement]");
    return 1;
}

}  // namespace

// Fills the stash with what the static functions look up later: the bridge's pointer, the table of
// page values, the one proxy handler that all wrappers share, and the members for wrappers without
// an element. PushWrapper and ObjectFor depend on these entries.
ScriptBridge::ScriptBridge(PageRuntime& runtime, Browser& browser, NumberMode numbers)
    : runtime_(runtime), browser_(browser), numbers_(numbers) {
    duk_context* context = runtime_.Context();
    runtime_.StashPointer(StashBridge, this);
    duk_push_global_stash(context);
    duk_push_object(context);
    duk_put_prop_string(context, -2, StashPageObjects);
    dom::PushHandler(context, TrapGet, TrapSet, TrapHas);
    duk_put_prop_string(context, -2, StashHandler);
    duk_push_object(context);
    duk_push_c_function(context, ElementToString, 0);
    duk_put_prop_string(context, -2, "toString");
    duk_put_prop_string(context, -2, StashElement);
    duk_pop(context);
}

ScriptBridge::~ScriptBridge() { Close(); }

const NPClass* ScriptBridge::PageObjectClass() { return &PageClass; }

ScriptBridge& ScriptBridge::Of(duk_context* context) {
    return *static_cast<ScriptBridge*>(PageRuntime::StashedPointer(context, StashBridge));
}

// Hidden names bypass the traps, so the test asks neither the plug-in nor the page. It turns false
// once the finalizer has cleared the pointer.
bool ScriptBridge::IsPluginObject(duk_context* context, duk_idx_t index) {
    return duk_is_function(context, index) && HiddenPointer(context, index, WrappedKey) != nullptr;
}

// Pushes exactly one value and leaves the variant's memory to the caller. Void becomes undefined
// by way of the default case.
void ScriptBridge::PushValue(const NPVariant& value) {
    duk_context* context = runtime_.Context();
    switch (value.type) {
    case NPVariantType_Null:
        duk_push_null(context);
        break;
    case NPVariantType_Bool:
        duk_push_boolean(context, value.value.boolValue);
        break;
    case NPVariantType_Int32:
        duk_push_int(context, value.value.intValue);
        break;
    case NPVariantType_Double:
        duk_push_number(context, value.value.doubleValue);
        break;
    case NPVariantType_String: {
        const NPString& text = value.value.stringValue;
        // The plug-in's text is counted and need not end in a zero, so the length goes along. A
        // null pointer gives an empty text.
        std::string engine = text.UTF8Characters ? Utf8ToEngine(text.UTF8Characters, text.UTF8Length) : std::string();
        duk_push_lstring(context, engine.data(), engine.size());
        break;
    }
    case NPVariantType_Object:
        if (value.value.objectValue)
            PushObject(value.value.objectValue);
        else
            duk_push_null(context);
        break;
    default:
        duk_push_undefined(context);
        break;
    }
}

// A page object that comes back from the plug-in becomes the very value the page once passed, so a
// === comparison in the page still holds. A page object of another bridge has its id in another
// table and is wrapped like any object of the plug-in.
void ScriptBridge::PushObject(NPObject* object) {
    if (object->_class == &PageClass && static_cast<PageObject*>(object)->bridge == this) {
        PushPageObject(static_cast<PageObject*>(object)->id);
        return;
    }
    PushWrapper(object);
}

void ScriptBridge::PushElementObject(NPObject* object, duk_idx_t element) {
    duk_context* context = runtime_.Context();
    // PushWrapper pushes the target before it copies the element, so a relative index such as -1
    // would then mean the target.
    element = duk_normalize_index(context, element);
    PushWrapper(object, element);
}

// Makes a new proxy at each call, so one object pushed twice gives two values that are not ===.
// The target is a function because a proxy is callable only if its target is.
void ScriptBridge::PushWrapper(NPObject* object, duk_idx_t element) {
    duk_context* context = runtime_.Context();
    duk_push_c_function(context, CallDefault, DUK_VARARGS);
    if (element != DUK_INVALID_INDEX) {
        duk_dup(context, element);
        duk_put_prop_string(context, -2, ElementKey);
    }
    duk_push_pointer(context, this);
    duk_put_prop_string(context, -2, BridgeKey);
    // The bridge pointer and the finalizer are in place before the object is retained. If an
    // engine error stops the work before that, FinalizeWrapper finds no wrapped pointer and gives
    // back no reference.
    duk_push_c_function(context, FinalizeWrapper, 1);
    duk_set_finalizer(context, -2);
    browser_.RetainObject(object);
    duk_push_pointer(context, object);
    duk_put_prop_string(context, -2, WrappedKey);
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashHandler);
    duk_remove(context, -2);
    // Takes [ target handler ] from the stack and leaves the proxy, hence the stash is removed
    // first.
    duk_push_proxy(context, 0);
}

void ScriptBridge::PushPageObject(uint32_t id) {
    duk_context* context = runtime_.Context();
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashPageObjects);
    duk_get_prop_index(context, -1, id);
    // [ stash table value ] becomes [ value table ], and the pop leaves the value alone.
    duk_replace(context, -3);
    duk_pop(context);
}

// For values that need no memory of their own. Texts and objects would come out as void here, so
// ToArgument and ToResult test for those first.
NPVariant ScriptBridge::PlainValue(duk_idx_t index) const {
    duk_context* context = runtime_.Context();
    switch (duk_get_type(context, index)) {
    case DUK_TYPE_NULL:
        return Null();
    case DUK_TYPE_BOOLEAN:
        return Bool(duk_get_boolean(context, index) != 0);
    case DUK_TYPE_NUMBER:
        return NumberVariant(duk_get_number(context, index), numbers_);
    default:
        return Void();
    }
}

bool ScriptBridge::IsText(duk_idx_t index) const { return dom::IsName(runtime_.Context(), index); }

bool ScriptBridge::IsObject(duk_idx_t index) const {
    duk_context* context = runtime_.Context();
    // The engine's light functions are plain tagged values that duk_is_object refuses, though the
    // page sees them as functions.
    return duk_is_object(context, index) || duk_is_lightfunc(context, index);
}

// Converts a value that is lent to the plug-in for one call. Text and objects are handed to the
// argument list, so the variant must not be used after the list is gone.
NPVariant ScriptBridge::ToArgument(duk_idx_t index, ArgumentList& arguments) {
    index = duk_normalize_index(runtime_.Context(), index);
    if (IsText(index)) {
        // The variant points into the text the list keeps, not into a temporary that would end
        // with this statement.
        const std::string& kept = arguments.Keep(Utf8At(runtime_.Context(), index));
        return String(kept.data(), static_cast<uint32_t>(kept.size()));
    }
    if (IsObject(index)) {
        NPObject* object = ObjectFor(index);
        // An object that cannot be represented is passed as void, and the call still goes ahead.
        if (!object)
            return Void();
        arguments.Hold(object);
        return Object(object);
    }
    return PlainValue(index);
}

// Converts a value that the plug-in will own. Unlike in ToArgument nothing is held on this side:
// the receiver frees the text and releases the object with the variant.
NPVariant ScriptBridge::ToResult(duk_idx_t index) {
    index = duk_normalize_index(runtime_.Context(), index);
    if (IsText(index)) {
        std::string utf8 = Utf8At(runtime_.Context(), index);
        // The receiver frees the text through the browser's memory functions, so it has to come
        // from MemAlloc and not from new or a std::string.
        auto* block = static_cast<char*>(browser_.MemAlloc(static_cast<uint32_t>(utf8.size())));
        if (!block)
            return Void();
        std::memcpy(block, utf8.data(), utf8.size());
        return String(block, static_cast<uint32_t>(utf8.size()));
    }
    if (IsObject(index)) {
        NPObject* object = ObjectFor(index);
        return object ? Object(object) : Void();
    }
    return PlainValue(index);
}

NPObject* ScriptBridge::WrappedObject(duk_idx_t index) {
    duk_context* context = runtime_.Context();
    // Only a wrapper is callable and carries the hidden name; a page object
    // that merely inherits from a wrapper is no wrapper.
    if (!IsPluginObject(context, index))
        return nullptr;
    return static_cast<NPObject*>(HiddenPointer(context, index, WrappedKey));
}

// Answers an object with one reference for the caller on each path, or null. The index must be
// absolute, as ToArgument and ToResult make it, because values are pushed before it is used for
// the last time.
NPObject* ScriptBridge::ObjectFor(duk_idx_t index) {
    duk_context* context = runtime_.Context();
    // A light function has no heap address to serve as its key, so it is replaced on the stack by
    // a full function object.
    if (duk_is_lightfunc(context, index))
        duk_to_object(context, index);
    // The plug-in gets its own object back and not a page object around the wrapper.
    if (NPObject* wrapped = WrappedObject(index))
        return browser_.RetainObject(wrapped);
    void* address = duk_get_heapptr(context, index);
    if (!address)
        return nullptr;
    // While the plug-in holds a page object, the same page value gives the same NPObject, so the
    // plug-in can compare pointers.
    auto known = pageObjects_.find(address);
    if (known != pageObjects_.end())
        return browser_.RetainObject(known->second);
    auto* page = static_cast<PageObject*>(browser_.CreateObject(nullptr, &PageClass));
    if (!page)
        return nullptr;
    // Entered in the map while page->bridge is still null: if this throws, the release deletes the
    // object without calling ForgetPageObject for something that was not registered.
    try {
        pageObjects_[address] = page;
    } catch (...) {
        browser_.ReleaseObject(page);
        return nullptr;
    }
    page->bridge = this;
    page->id = nextId_++;
    page->heapAddress = address;
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashPageObjects);
    // The stash's reference keeps the value alive after the page has dropped it, and so keeps its
    // address from being given to another value that would then be mistaken for this one.
    duk_dup(context, index);
    duk_put_prop_index(context, -2, page->id);
    duk_pop_2(context);
    return page;
}

NPIdentifier ScriptBridge::Identifier(const char* name, size_t length) {
    return browser_.GetStringIdentifier(EngineToUtf8(name, length).c_str());
}

// The value is pushed before it is released: a text is copied, and a wrapper takes its own
// reference, while the result still holds them.
void ScriptBridge::Take(NPVariant& result) {
    PushValue(result);
    browser_.ReleaseVariantValue(&result);
}

namespace {

std::string Listed(const ArgumentList& arguments) { return TypedValues(arguments.Values(), arguments.Count()); }

}  // namespace

// The arguments are count stack entries from index first. The result is pushed only when the
// answer is true; callers throw on false, so they need no value then.
bool ScriptBridge::InvokeDefault(NPObject* object, duk_idx_t first, duk_idx_t count, bool construct) {
    try {
        ArgumentList arguments(browser_);
        for (duk_idx_t i = 0; i < count; ++i)
            arguments.Add(ToArgument(first + i, arguments));
        // Starts as void, so a plug-in that answers true without writing a result gives the page
        // undefined.
        NPVariant result = Void();
        const NPVariant* values = arguments.Values();
        RunActivity activity(std::string(construct ? "new plugin(" : "plugin(") + Listed(arguments) + ")");
        bool answered = construct ? browser_.Construct(nullptr, object, values, arguments.Count(), &result)
                                  : browser_.InvokeDefault(nullptr, object, values, arguments.Count(), &result);
        if (answered)
            Take(result);
        return answered;
    } catch (...) {
        // Exceptions of the conversions and of the call end here as a failed call, since they must
        // not reach the engine's frames.
        return false;
    }
}

// Works as InvokeDefault does, with the method chosen by name. The name is given in the engine's
// encoding and turned into UTF-8 for the identifier.
bool ScriptBridge::Invoke(NPObject* object, const char* name, size_t length, duk_idx_t first, duk_idx_t count) {
    try {
        ArgumentList arguments(browser_);
        for (duk_idx_t i = 0; i < count; ++i)
            arguments.Add(ToArgument(first + i, arguments));
        NPVariant result = Void();
        RunActivity activity("plugin." + EngineToUtf8(name, length) + "(" + Listed(arguments) + ")");
        bool answered = browser_.Invoke(nullptr, object, Identifier(name, length), arguments.Values(), arguments.Count(),
                                        &result);
        if (answered)
            Take(result);
        return answered;
    } catch (...) {
        return false;
    }
}

// Pushes a value for Property and leaves the stack alone for Method and Absent. Absent lets
// TrapGet fall back to the element, while Failed, for a property the plug-in has but would not
// read, becomes an error.
ScriptBridge::Member ScriptBridge::Get(NPObject* object, const char* name, size_t length) {
    try {
        NPIdentifier identifier = Identifier(name, length);
        RunActivity activity("reading plugin." + EngineToUtf8(name, length));
        // Methods are asked for first, so a name that the plug-in reports as both is read as a
        // method.
        if (browser_.HasMethod(nullptr, object, identifier))
            return Member::Method;
        if (!browser_.HasProperty(nullptr, object, identifier))
            return Member::Absent;
        NPVariant result = Void();
        if (!browser_.GetProperty(nullptr, object, identifier, &result))
            return Member::Failed;
        Take(result);
        return Member::Property;
    } catch (...) {
        return Member::Failed;
    }
}

// Reads no value and pushes nothing. An exception counts as not having the name.
bool ScriptBridge::Has(NPObject* object, const char* name, size_t length) {
    try {
        NPIdentifier identifier = Identifier(name, length);
        return browser_.HasMethod(nullptr, object, identifier) || browser_.HasProperty(nullptr, object, identifier);
    } catch (...) {
        return false;
    }
}

bool ScriptBridge::HasProperty(NPObject* object, const char* name, size_t length) {
    try {
        return browser_.HasProperty(nullptr, object, Identifier(name, length));
    } catch (...) {
        return false;
    }
}

// The value is given by its stack index; TrapSet passes 2. The argument list owns the converted
// value until SetProperty has returned, so a plug-in that wants to keep it must copy or retain it.
bool ScriptBridge::Set(NPObject* object, const char* name, size_t length, duk_idx_t value) {
    try {
        ArgumentList arguments(browser_);
        arguments.Add(ToArgument(value, arguments));
        RunActivity activity("plugin." + EngineToUtf8(name, length) + " = " + Listed(arguments));
        return browser_.SetProperty(nullptr, object, Identifier(name, length), arguments.Values());
    } catch (...) {
        return false;
    }
}

std::vector<uint32_t> ScriptBridge::HeldPageObjects() const {
    std::vector<uint32_t> counts;
    // The map's pointers own no reference, so each object is checked with IsAlive before its count
    // is read.
    for (const auto& entry : pageObjects_)
        if (browser_.IsAlive(entry.second))
            counts.push_back(browser_.ReferenceCount(entry.second));
    return counts;
}

// Runs once; the destructor calls it again without effect after an explicit call.
void ScriptBridge::Close() {
    if (closing_)
        return;
    // Set before the runtime closes, because wrappers finalized on the way release plug-in
    // objects, which may in turn release page objects. ForgetPageObject then still updates the map
    // but leaves the stash alone.
    closing_ = true;
    runtime_.Close();
    // Page objects the plug-in still holds can outlive the bridge. With a null bridge a later call
    // to one answers false, and its release just deletes it.
    for (auto& entry : pageObjects_)
        if (browser_.IsAlive(entry.second))
            entry.second->bridge = nullptr;
}

// What a call from the plug-in hands through duk_safe_call, which takes a single untyped pointer.
struct PageCall {
    ScriptBridge* bridge;
    PageObject* object;
    const NPVariant* args;
    uint32_t count;
    NPVariant* result;
    bool answered;
};

// Runs inside duk_safe_call and reports through the struct, not through engine values. Both kinds
// of failure are dealt with: C++ exceptions are caught here, and engine errors outside the inner
// call unwind to duk_safe_call.
duk_ret_t RunPageCall(duk_context* context, void* data) {
    auto& call = *static_cast<PageCall*>(data);
    try {
        call.bridge->PushPageObject(call.object->id);
        // The this value of the callback, which duk_pcall_method expects between the function and
        // its arguments.
        duk_push_undefined(context);
        for (uint32_t i = 0; i < call.count; ++i)
            call.bridge->PushValue(call.args[i]);
        // Errors of the page's function are caught separately so that they can be reported as
        // uncaught; the plug-in just sees false.
        if (duk_pcall_method(context, static_cast<duk_idx_t>(call.count)) != DUK_EXEC_SUCCESS) {
            call.bridge->runtime_.ReportUncaught(-1, "in a page callback, called by the plug-in");
            return 0;
        }
        if (call.result)
            *call.result = call.bridge->ToResult(-1);
        // Set last, so an engine error while the result is converted still leaves the call
        // unanswered.
        call.answered = true;
    } catch (...) {
        call.answered = false;
    }
    return 0;
}

bool ScriptBridge::CallPageObject(PageObject& object, const NPVariant* args, uint32_t count, NPVariant* result) {
    duk_context* context = runtime_.Context();
    // While the bridge closes or once the heap is gone there is nothing left to call, and the
    // plug-in gets false.
    if (closing_ || !context)
        return false;
    PageCall call{this, &object, args, count, result, false};
    RunActivity activity("a page callback, called by the plug-in");
    // Protected: nothing the page does may unwind through the plug-in.
    duk_safe_call(context, RunPageCall, &call, 0, 1);
    duk_pop(context);
    return call.answered;
}

void ScriptBridge::ForgetPageObject(PageObject& object) {
    // The map entry goes before the stash entry: once the stash lets go, the value can be
    // collected and its address reused, and ObjectFor would find this dying object under it.
    pageObjects_.erase(object.heapAddress);
    object.bridge = nullptr;
    duk_context* context = runtime_.Context();
    if (closing_ || !context)
        return;
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashPageObjects);
    duk_del_prop_index(context, -1, object.id);
    duk_pop_2(context);
}

// The counterpart of the RetainObject in PushWrapper, called by the wrapper's finalizer.
void ScriptBridge::ReleaseWrapped(NPObject* object) { browser_.ReleaseObject(object); }

}  // namespace host
