// The engine unwinds its own errors with longjmp, so the functions it calls
// do their C++ work (texts, lookups) in helpers that end before any engine
// call that may throw.
#include "ElementView.h"

#include "DomSupport.h"
#include "EngineText.h"
#include "PageRuntime.h"

#include <cstring>

namespace host {

using namespace dom;

namespace {

const char StashDocument[] = "elementDocument";
const char StashListedHandler[] = "elementHandler";
// Hidden names are out of the page's reach and bypass a proxy's traps.
const char* const IndexKey = DUK_HIDDEN_SYMBOL("index");
// On an element's target: the names of the element's own members, which
// the page cannot set.
const char* const MembersKey = DUK_HIDDEN_SYMBOL("members");

// Members that browsers give every element and that the host does not
// offer. A name that is none of them and none of the element's own is the
// page's own, undefined until the page sets it, as in a browser.
const char* const ElementFeatures[] = {
    "style", "className", "classList", "innerHTML", "outerHTML", "innerText", "textContent", "parentNode",
    "parentElement", "childNodes", "children", "firstChild", "lastChild", "nextSibling", "previousSibling",
    "firstElementChild", "lastElementChild", "nextElementSibling", "previousElementSibling", "ownerDocument",
    "appendChild", "removeChild", "insertBefore", "replaceChild", "cloneNode", "contains", "hasChildNodes",
    "setAttribute", "removeAttribute", "attributes", "dataset", "addEventListener", "removeEventListener",
    "dispatchEvent", "focus", "blur", "click", "getBoundingClientRect", "getClientRects", "offsetWidth",
    "offsetHeight", "offsetLeft", "offsetTop", "offsetParent", "clientWidth", "clientHeight", "scrollWidth",
    "scrollHeight", "scrollTop", "scrollLeft", "scrollIntoView", "querySelector", "querySelectorAll",
    "getElementsByTagName", "getElementsByClassName", "matches", "closest", "remove", "title", "hidden",
    "onclick", "onload", "onerror",
};

// What String(element) names, as browsers name the element's interface.
struct Interface {
    const char* tag;
    const char* name;
};

const Interface Interfaces[] = {
    {"embed", "HTMLEmbedElement"}, {"object", "HTMLObjectElement"}, {"param", "HTMLParamElement"},
    {"script", "HTMLScriptElement"}, {"div", "HTMLDivElement"},     {"span", "HTMLSpanElement"},
    {"p", "HTMLParagraphElement"},   {"body", "HTMLBodyElement"},   {"head", "HTMLHeadElement"},
    {"html", "HTMLHtmlElement"},     {"title", "HTMLTitleElement"},
};

// The attributes that the element types the host offers reflect as members.
struct Reflection {
    const char* tag;
    const char* attributes[6];
};

const Reflection Reflections[] = {
    {"embed", {"width", "height", "type", "name", "src", nullptr}},
    {"object", {"width", "height", "type", "name", "data", nullptr}},
};

bool IsElementFeature(duk_context* context, duk_idx_t key) {
    if (!IsName(context, key))
        return false;
    for (const char* feature : ElementFeatures)
        if (std::strcmp(feature, duk_get_string(context, key)) == 0)
            return true;
    return false;
}

// get(target, key): the element's members, an end of the run for the
// browser's members that the host does not offer, else the page's own.
duk_ret_t ListedGet(duk_context* context) {
    return IsElementFeature(context, 1) && !HasMember(context) ? EndOnFeature(context, "") : TargetMember(context);
}

// Whether the name at index 1 is one of the element's own members.
bool IsOwnMember(duk_context* context) {
    if (!IsName(context, 1))
        return false;
    duk_get_prop_string(context, 0, MembersKey);
    bool member = duk_is_object(context, -1) && duk_has_prop_string(context, -1, duk_get_string(context, 1)) != 0;
    duk_pop(context);
    return member;
}

// set(target, key, value): the element's members and the browser's that the
// host does not offer cannot be set; any other name is the page's own.
duk_ret_t ListedSet(duk_context* context) {
    return IsElementFeature(context, 1) || IsOwnMember(context) ? EndOnFeature(context, "setting ")
                                                                : SetOnTarget(context);
}

// has(target, key): the browser's members are there, as in a browser.
duk_ret_t ListedHas(duk_context* context) {
    duk_push_boolean(context, IsElementFeature(context, 1) || HasMember(context));
    return 1;
}

const DocumentElement& ElementOfFunction(duk_context* context) {
    duk_push_current_function(context);
    duk_get_prop_string(context, -1, IndexKey);
    size_t index = static_cast<size_t>(duk_get_uint(context, -1));
    duk_pop_2(context);
    auto* document = static_cast<const PageDocument*>(PageRuntime::StashedPointer(context, StashDocument));
    return document->Elements()[index];
}

// Null when absent, or when the name cannot be read.
const std::string* AttributeNamed(const DocumentElement& element, duk_context* context) {
    std::string name;
    if (!Utf8Argument(context, 0, name))
        return nullptr;
    return element.Attribute(LowerCase(name));
}

duk_ret_t GetAttribute(duk_context* context) {
    duk_to_string(context, 0);
    const std::string* value = AttributeNamed(ElementOfFunction(context), context);
    if (value)
        PushUtf8(context, *value);
    else
        duk_push_null(context);
    return 1;
}

duk_ret_t HasAttribute(duk_context* context) {
    duk_to_string(context, 0);
    duk_push_boolean(context, AttributeNamed(ElementOfFunction(context), context) != nullptr);
    return 1;
}

duk_ret_t ElementToString(duk_context* context) {
    const DocumentElement& element = ElementOfFunction(context);
    const char* name = "HTMLElement";
    for (const Interface& known : Interfaces)
        if (element.tag == known.tag)
            name = known.name;
    duk_push_sprintf(context, "[object %s]", name);
    return 1;
}

// [ ... object value ] -> [ ... object ]: a member of the element, noted as such.
void PutMember(duk_context* context, const char* name) {
    duk_get_prop_string(context, -2, MembersKey);
    duk_push_true(context);
    duk_put_prop_string(context, -2, name);
    duk_pop(context);
    duk_put_prop_string(context, -2, name);
}

void PutIndexedFunction(duk_context* context, const char* name, duk_c_function function, size_t index,
                        duk_idx_t arguments) {
    duk_push_c_function(context, function, arguments);
    duk_push_uint(context, static_cast<duk_uint_t>(index));
    duk_put_prop_string(context, -2, IndexKey);
    PutMember(context, name);
}

void PutText(duk_context* context, const char* name, const std::string& text) {
    PushUtf8(context, text);
    PutMember(context, name);
}

std::string Upper(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

void InstallElementViews(duk_context* context, const PageDocument& document) {
    PageRuntime::StashPointer(context, StashDocument, const_cast<PageDocument*>(&document));
    duk_push_global_stash(context);
    PushHandler(context, ListedGet, ListedSet, ListedHas);
    duk_put_prop_string(context, -2, StashListedHandler);
    duk_pop(context);
}

void PushElementView(duk_context* context, const PageDocument& document, size_t index) {
    const DocumentElement& element = document.Elements()[index];
    duk_push_object(context);
    PushUtf8(context, element.Name());
    duk_put_prop_string(context, -2, OwnerKey);
    duk_push_bare_object(context);
    duk_put_prop_string(context, -2, MembersKey);
    const std::string* id = element.Attribute("id");
    PutText(context, "id", id ? *id : std::string());
    PutText(context, "tagName", Upper(element.tag));
    PutText(context, "nodeName", Upper(element.tag));
    PutIndexedFunction(context, "getAttribute", GetAttribute, index, 1);
    PutIndexedFunction(context, "hasAttribute", HasAttribute, index, 1);
    PutIndexedFunction(context, "toString", ElementToString, index, 0);
    for (const Reflection& reflection : Reflections) {
        if (element.tag != reflection.tag)
            continue;
        for (const char* const* name = reflection.attributes; *name; ++name) {
            const std::string* value = element.Attribute(*name);
            PutText(context, *name, value ? *value : std::string());
        }
    }
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashListedHandler);
    duk_remove(context, -2);
    duk_push_proxy(context, 0);
}

}  // namespace host
