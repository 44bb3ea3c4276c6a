// A function of a page as the plug-in holds it: an object of the bridge
// whose default call cannot reach the page synchronously (the page waits in
// its own browser), so it answers at once with no value and queues the call
// to the page, in order. The plug-in ignores what a callback returns. Every
// other operation fails, as the page's function has no members the plug-in
// uses. When the plug-in gives back its last reference, the page is told to
// forget the function.
#ifndef MORVANE_BRIDGE_PAGE_FUNCTIONS_H
#define MORVANE_BRIDGE_PAGE_FUNCTIONS_H

#include "BrowserAbi.h"

#include <cstdint>
#include <string>

namespace bridge {

using host::NPClass;
using host::NPIdentifier;
using host::NPObject;
using host::NPP;
using host::NPVariant;

// What the page's functions need of the bridge.
class PageFunctionOwner {
public:
    virtual ~PageFunctionOwner() = default;
    // False when the page is gone.
    virtual bool CallPageFunction(const std::string& page, uint32_t function, const NPVariant* args,
                                  uint32_t count) = 0;
    virtual void ForgetPageFunction(const std::string& page, uint32_t function) = 0;
};

struct PageFunctionObject : NPObject {
    PageFunctionOwner* owner;
    std::string page;
    uint32_t function;
};

const NPClass* PageFunctionClass();

}  // namespace bridge

#endif
