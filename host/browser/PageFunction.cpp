/*
 * Presents a C++ object to the plug-in as a callable NPObject. A default call goes from the class
 * table to InvokeDefault, then through owner to the virtual Call, which logs it, runs the action
 * and answers. The object and its PageFunction point at each other, and whichever goes first
 * clears the other's pointer, so either may outlive the other.
 */
#include "PageFunction.h"

#include <cstring>

namespace host {

// The page function's object as the browser allocates it: the NPObject and a
// way back to the PageFunction, cut when either goes first.
struct PageFunctionObject : NPObject {
    PageFunction* owner = nullptr;

    static NPObject* Allocate(NPP, NPClass*) {
        try {
            return new PageFunctionObject;
        } catch (...) {
            return nullptr;
        }
    }

    static void Deallocate(NPObject* object) {
        auto* page = static_cast<PageFunctionObject*>(object);
        if (page->owner)
            page->owner->Forget();
        delete page;
    }

    static bool HasNoMember(NPObject*, NPIdentifier) { return false; }

    static bool InvokeNoMember(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant*) {
        return false;
    }

    static bool InvokeDefault(NPObject* object, const NPVariant* args, uint32_t argCount,
                              NPVariant* result) {
        // The caller expects a C function, so an exception becomes a failed call. A null owner
        // means that the PageFunction is gone, and the call fails as well.
        try {
            PageFunction* owner = static_cast<PageFunctionObject*>(object)->owner;
            return owner && owner->Call(args, argCount, result);
        } catch (...) {
            return false;
        }
    }
};

namespace {

// HasNoMember fills both the hasMethod and the hasProperty slot; the null slots are operations
// this object does not offer.
NPClass PageFunctionClass = {
    NP_CLASS_STRUCT_VERSION,
    PageFunctionObject::Allocate,
    PageFunctionObject::Deallocate,
    nullptr,
    PageFunctionObject::HasNoMember,
    PageFunctionObject::InvokeNoMember,
    PageFunctionObject::InvokeDefault,
    PageFunctionObject::HasNoMember,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PageFunction::PageFunction(Browser& browser)
    : browser_(browser),
      object_(static_cast<PageFunctionObject*>(browser.CreateObject(nullptr, &PageFunctionClass))),
      result_(Void()) {
    if (object_)
        object_->owner = this;
    else
        holdsPageReference_ = false;
}

PageFunction::~PageFunction() {
    // Cut before the release, which may run Deallocate and would then call Forget on an object
    // being destroyed. If the plug-in still holds a reference, the NPObject lives on without an
    // owner.
    if (object_)
        object_->owner = nullptr;
    if (holdsPageReference_ && object_)
        browser_.ReleaseObject(object_);
}

void PageFunction::Forget() { object_ = nullptr; }

NPObject* PageFunction::Object() const { return object_; }

NPVariant PageFunction::AsArgument() const { return host::Object(object_); }

bool PageFunction::IsAlive() const { return object_ && browser_.IsAlive(object_); }

uint32_t PageFunction::ReferenceCount() const { return object_ ? browser_.ReferenceCount(object_) : 0; }

void PageFunction::ReleasePageReference() {
    if (!holdsPageReference_ || !object_)
        return;
    // Cleared first, so that the destructor does not release a second time.
    holdsPageReference_ = false;
    browser_.ReleaseObject(object_);
}

// Undoes an earlier Throws. A String result is copied by its length, so the caller's characters
// may go afterwards; an Object result is not retained here and has to stay alive for as long as
// calls may answer with it.
void PageFunction::Returns(const NPVariant& result) {
    throws_ = false;
    result_ = result;
    if (result.type == NPVariantType_String) {
        resultText_.assign(result.value.stringValue.UTF8Characters, result.value.stringValue.UTF8Length);
        result_.value.stringValue.UTF8Characters = nullptr;
    }
}

void PageFunction::Throws() { throws_ = true; }

void PageFunction::OnCall(std::function<void(PageFunction&)> action) { action_ = std::move(action); }

const std::vector<PageCall>& PageFunction::Calls() const { return calls_; }

size_t PageFunction::CallCount() const { return calls_.size(); }

// Needs at least one recorded call.
const PageCall& PageFunction::LastCall() const { return calls_.back(); }

bool PageFunction::Call(const NPVariant* args, uint32_t argCount, NPVariant* result) {
    PageCall call;
    for (uint32_t i = 0; i < argCount; ++i)
        call.arguments.push_back(CopyOf(args[i]));
    // Logged before the action runs, so the action finds this call in LastCall. A Returns or
    // Throws made by the action already counts for this call.
    calls_.push_back(std::move(call));
    if (action_) {
        // The action may re-register or release this very function; copy it
        // so that replacing the action meanwhile does not destroy it mid-run.
        std::function<void(PageFunction&)> action = action_;
        action(*this);
    }
    if (throws_ || !result)
        return false;
    *result = result_;
    if (result_.type == NPVariantType_String) {
        // For "abc" the block has 3 bytes and no terminator; the length 3 came with the copy of
        // result_.
        auto* text = static_cast<char*>(browser_.MemAlloc(static_cast<uint32_t>(resultText_.size())));
        if (!text)
            return false;
        std::memcpy(text, resultText_.data(), resultText_.size());
        result->value.stringValue.UTF8Characters = text;
    } else if (result_.type == NPVariantType_Object) {
        browser_.RetainObject(result_.value.objectValue);
    }
    return true;
}

}  // namespace host
