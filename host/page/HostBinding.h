// The page's `host` and `console`:
//
//   host.resize(width, height)   resizes the plug-in window: a real WM_SIZE,
//                                then NPP_SetWindow with the new size; each
//                                side a whole number from 0 to 32767
//   host.destroy()               NPP_Destroy of the embedding
//   host.create()                a new embedding with its window; answers its
//                                scriptable object, which is `plugin` from then on
//   console.log(value, ...)      one line on the standard output; so does
//                                console.info, and console.warn and
//                                console.error on the standard error
//
// Each throws an Error saying what went wrong when it cannot be done.
#ifndef MORVANE_HOST_HOST_BINDING_H
#define MORVANE_HOST_HOST_BINDING_H

#include "PageOutput.h"

#include "duktape.h"

#include <string>

namespace host {

// What the host does for the page. Each answers an empty text when done,
// else what went wrong.
class HostOperations {
public:
    virtual ~HostOperations() = default;
    virtual std::string Resize(int width, int height) = 0;
    virtual std::string Destroy() = 0;
    // When done, the new embedding's scriptable object is pushed.
    virtual std::string Create() = 0;
};

void InstallHostBinding(duk_context* context, HostOperations& operations);
// console writes to `output`.
void InstallConsoleBinding(duk_context* context, PageOutput& output);

}  // namespace host

#endif
