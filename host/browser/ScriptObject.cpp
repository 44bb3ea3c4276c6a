/*
 * Calls a plug-in's scriptable object the way a script engine does. Each operation checks Callable
 * and the class slot, opens a Browser::Running for the object and calls the slot through
 * CallCdecl; those that yield a value end in Finish. A dead object or an empty slot ends the
 * operation before the plug-in is entered. The wrapper holds one reference, which Release gives
 * back.
 */
#include "ScriptObject.h"

#include "ConventionCheck.h"

namespace host {

namespace {

// data() of an empty vector may be a pointer other than null; this way the plug-in gets null
// together with count 0.
const NPVariant* ArgumentsOf(const std::vector<NPVariant>& args) { return args.empty() ? nullptr : args.data(); }

uint32_t CountOf(const std::vector<NPVariant>& args) { return static_cast<uint32_t>(args.size()); }

}  // namespace

// Takes over the reference that came with object: nothing is retained here, yet Release gives one
// back.
ScriptObject::ScriptObject(Browser& browser, NPObject* object) : browser_(browser), object_(object) {}

ScriptObject::ScriptObject(ScriptObject&& other) noexcept : browser_(other.browser_), object_(other.object_) {
    // Leaves a single owner, so the reference is released once.
    other.object_ = nullptr;
}

ScriptObject::~ScriptObject() { Release(); }

NPObject* ScriptObject::Get() const { return object_; }

void ScriptObject::Release() {
    if (object_)
        browser_.ReleaseObject(object_);
    object_ = nullptr;
}

// IsAlive is asked before _class is read, because the memory of a deallocated object must not be
// touched.
bool ScriptObject::Callable() const { return object_ && browser_.IsAlive(object_) && object_->_class; }

// Copies first, since releasing the variant gives up the string or object it holds. On false
// nothing is released, as a failed call hands over no value.
ScriptAnswer ScriptObject::Finish(bool answer, NPVariant& result) {
    ScriptAnswer copy{answer, CopyOf(result)};
    if (answer)
        browser_.ReleaseVariantValue(&result);
    return copy;
}

bool ScriptObject::HasMethod(const char* name) {
    if (!Callable() || !object_->_class->hasMethod)
        return false;
    Browser::Running running(browser_, object_);
    return CallCdecl("hasMethod", object_->_class->hasMethod, object_, browser_.GetStringIdentifier(name));
}

ScriptAnswer ScriptObject::Invoke(const char* name, const std::vector<NPVariant>& args) {
    // Starts as void, so that the early exit and a call that writes nothing both leave a defined
    // value to copy.
    NPVariant result = Void();
    if (!Callable() || !object_->_class->invoke)
        return Finish(false, result);
    // Lasts until the method returns, so it also covers the release in Finish.
    Browser::Running running(browser_, object_);
    bool answer = CallCdecl("invoke", object_->_class->invoke, object_, browser_.GetStringIdentifier(name), ArgumentsOf(args),
                                          CountOf(args), &result);
    return Finish(answer, result);
}

ScriptAnswer ScriptObject::InvokeDefault(const std::vector<NPVariant>& args) {
    NPVariant result = Void();
    if (!Callable() || !object_->_class->invokeDefault)
        return Finish(false, result);
    Browser::Running running(browser_, object_);
    bool answer = CallCdecl("invokeDefault", object_->_class->invokeDefault, object_, ArgumentsOf(args), CountOf(args), &result);
    return Finish(answer, result);
}

bool ScriptObject::HasProperty(const char* name) {
    if (!Callable() || !object_->_class->hasProperty)
        return false;
    Browser::Running running(browser_, object_);
    return CallCdecl("hasProperty", object_->_class->hasProperty, object_, browser_.GetStringIdentifier(name));
}

ScriptAnswer ScriptObject::GetProperty(const char* name) {
    NPVariant result = Void();
    if (!Callable() || !object_->_class->getProperty)
        return Finish(false, result);
    Browser::Running running(browser_, object_);
    bool answer = CallCdecl("getProperty", object_->_class->getProperty, object_, browser_.GetStringIdentifier(name), &result);
    return Finish(answer, result);
}

bool ScriptObject::SetProperty(const char* name, const NPVariant& value) {
    if (!Callable() || !object_->_class->setProperty)
        return false;
    Browser::Running running(browser_, object_);
    // The value stays the caller's: the plug-in sees it by address, and nothing is released here.
    return CallCdecl("setProperty", object_->_class->setProperty, object_, browser_.GetStringIdentifier(name), &value);
}

bool ScriptObject::RemoveProperty(const char* name) {
    if (!Callable() || !object_->_class->removeProperty)
        return false;
    Browser::Running running(browser_, object_);
    return CallCdecl("removeProperty", object_->_class->removeProperty, object_, browser_.GetStringIdentifier(name));
}

bool ScriptObject::Enumerate() {
    if (!Callable() || !object_->_class->enumerate)
        return false;
    Browser::Running running(browser_, object_);
    NPIdentifier* identifiers = nullptr;
    uint32_t count = 0;
    bool answer = CallCdecl("enumerate", object_->_class->enumerate, object_, &identifiers, &count);
    // A successful call hands over the array, so it is freed here. The identifiers in it belong to
    // the browser and are not freed one by one; the caller learns only whether the call succeeded.
    if (answer && identifiers)
        browser_.MemFree(identifiers);
    return answer;
}

ScriptAnswer ScriptObject::Construct(const std::vector<NPVariant>& args) {
    NPVariant result = Void();
    if (!Callable() || !object_->_class->construct)
        return Finish(false, result);
    Browser::Running running(browser_, object_);
    bool answer = CallCdecl("construct", object_->_class->construct, object_, ArgumentsOf(args), CountOf(args), &result);
    return Finish(answer, result);
}

void ScriptObject::Invalidate() {
    if (!Callable() || !object_->_class->invalidate)
        return;
    Browser::Running running(browser_, object_);
    // object_ is kept, so the reference still has to go back through Release.
    CallCdecl("invalidate", object_->_class->invalidate, object_);
}

}  // namespace host
