// What the objects of an HTML page's small DOM share: the hidden name that
// says how messages name an object, texts between the engine and the
// document, and the answers of their proxies' traps. A trap sees its target
// at index 0 and the key at index 1 (for set, the value at 2).
#ifndef MORVANE_HOST_DOM_SUPPORT_H
#define MORVANE_HOST_DOM_SUPPORT_H

#include "duktape.h"

#include <string>

namespace host {
namespace dom {

// On a target: how messages name the object ("document", "<embed id=\"timeline\">").
extern const char* const OwnerKey;

// The text of the argument at index, in UTF-8 as the document's texts are;
// false when it cannot be had.
bool Utf8Argument(duk_context* context, duk_idx_t index, std::string& text);
// HTML's names (tags, attributes) and the types of its elements match
// whatever the case of their ASCII letters.
std::string LowerCase(std::string text);

bool IsName(duk_context* context, duk_idx_t key);
// Whether the target has the key.
bool HasMember(duk_context* context);
// The traps' answers: the target's member, the member set on the target,
// and an end of the run, naming "owner.key" after the prefix.
duk_ret_t TargetMember(duk_context* context);
duk_ret_t SetOnTarget(duk_context* context);
duk_ret_t EndOnFeature(duk_context* context, const char* prefix);

// [ ... ] -> [ ... handler ]; has may be null.
void PushHandler(duk_context* context, duk_c_function get, duk_c_function set, duk_c_function has);

}  // namespace dom
}  // namespace host

#endif
