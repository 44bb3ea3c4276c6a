// A function of the page that the plug-in calls back, as the page's script
// engine would present it: an object of the browser whose default call
// records each call with copies of its arguments, answers with a chosen
// result (or fails, as a callback that throws), and can run an action while
// it is being called, for re-entry into the plug-in.
//
// The PageFunction holds the page's own reference to its object until it is
// destroyed or ReleasePageReference is called; the object itself lives as
// long as the browser's reference count says.
#ifndef MORVANE_HOST_PAGE_FUNCTION_H
#define MORVANE_HOST_PAGE_FUNCTION_H

#include "Browser.h"
#include "Variants.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

struct PageCall {
    std::vector<ValueCopy> arguments;
};

class PageFunction {
public:
    explicit PageFunction(Browser& browser);
    virtual ~PageFunction();
    PageFunction(const PageFunction&) = delete;
    PageFunction& operator=(const PageFunction&) = delete;

    // The object to hand the plug-in; null once it has been deallocated.
    NPObject* Object() const;
    NPVariant AsArgument() const;
    bool IsAlive() const;
    uint32_t ReferenceCount() const;
    void ReleasePageReference();

    // What each call answers. A String result is copied into a new NPN_MemAlloc
    // block at every call, so a caller that does not give the result back
    // leaves a live block; an Object result is retained for the caller.
    void Returns(const NPVariant& result);
    void Throws();
    void OnCall(std::function<void(PageFunction&)> action);

    const std::vector<PageCall>& Calls() const;
    size_t CallCount() const;
    const PageCall& LastCall() const;

    // The default call; answers false when the function throws.
    virtual bool Call(const NPVariant* args, uint32_t argCount, NPVariant* result);

private:
    friend struct PageFunctionObject;
    void Forget();

    Browser& browser_;
    struct PageFunctionObject* object_;
    bool holdsPageReference_ = true;
    bool throws_ = false;
    NPVariant result_;
    std::string resultText_;
    std::function<void(PageFunction&)> action_;
    std::vector<PageCall> calls_;
};

}  // namespace host

#endif
