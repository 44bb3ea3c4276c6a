/*
 * Shared pieces for script proxies that stand for page objects: default traps working on the
 * target, the handler object that holds the traps, and the way a run ends on a feature that is not
 * supported. Traps get the target at index 0 and the key at index 1.
 */
#include "DomSupport.h"

#include "EngineText.h"
#include "PageRuntime.h"

namespace host {
namespace dom {

// Hidden names are out of the page's reach and bypass a proxy's traps.
const char* const OwnerKey = DUK_HIDDEN_SYMBOL("owner");

bool Utf8Argument(duk_context* context, duk_idx_t index, std::string& text) {
    try {
        text = Utf8At(context, index);
        return true;
    } catch (...) {
        return false;
    }
}

std::string LowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Duktape also reports symbols as strings, so they are excluded here.
bool IsName(duk_context* context, duk_idx_t key) { return duk_is_string(context, key) && !duk_is_symbol(context, key); }

bool HasMember(duk_context* context) {
    // The property calls consume the key, so they work on a copy.
    duk_dup(context, 1);
    return duk_has_prop(context, 0) != 0;
}

duk_ret_t TargetMember(duk_context* context) {
    duk_dup(context, 1);
    duk_get_prop(context, 0);
    return 1;
}

duk_ret_t SetOnTarget(duk_context* context) {
    duk_dup(context, 1);
    duk_dup(context, 2);
    duk_put_prop(context, 0);
    // A set trap that answers false makes the assignment a TypeError in strict code.
    duk_push_true(context);
    return 1;
}

duk_ret_t EndOnFeature(duk_context* context, const char* prefix) {
    duk_get_prop_string(context, 0, OwnerKey);
    const char* owner = duk_get_string(context, -1);
    // Owner "document" and key "foo" give "document.foo" after the prefix.
    duk_push_sprintf(context, "%s%s.%s", prefix, owner ? owner : "", duk_get_string(context, 1));
    return PageRuntime::EndOnUnsupported(context, duk_get_string(context, -1));
}

void PushHandler(duk_context* context, duk_c_function get, duk_c_function set, duk_c_function has) {
    duk_push_object(context);
    duk_push_c_function(context, get, 3);
    duk_put_prop_string(context, -2, "get");
    duk_push_c_function(context, set, 4);
    duk_put_prop_string(context, -2, "set");
    // Without a `has` trap the engine applies `in` to the target itself.
    if (has) {
        duk_push_c_function(context, has, 2);
        duk_put_prop_string(context, -2, "has");
    }
}

}  // namespace dom
}  // namespace host
