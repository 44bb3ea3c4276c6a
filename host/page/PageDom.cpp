// The engine unwinds its own errors with longjmp, so the functions it calls
// do their C++ work (texts, lookups) in helpers that end before any engine
// call that may throw.
#include "PageDom.h"

#include "DomSupport.h"
#include "ElementView.h"
#include "EngineText.h"

#include <cstring>
#include <string>

namespace host {

using namespace dom;

namespace {

// Keys in the engine's global stash, which page code cannot reach. They hold the PageDom pointer,
// the array of element objects by document index, the listener arrays by target and event type,
// and the document proxy; being there also keeps the objects from garbage collection.
const char StashDom[] = "dom";
const char StashElements[] = "domElements";
const char StashListeners[] = "domListeners";
const char StashDocument[] = "domDocument";

// Members that browsers give window and that the host does not offer.
const char* const WindowFeatures[] = {
    "navigator", "location", "history", "screen", "localStorage", "sessionStorage", "XMLHttpRequest", "fetch",
    "requestAnimationFrame", "cancelAnimationFrame", "confirm", "prompt", "open", "close", "print", "postMessage",
    "getComputedStyle", "Image", "Event", "CustomEvent", "MutationObserver", "WebSocket", "Worker", "frames",
    "parent", "top", "opener", "frameElement", "innerWidth", "innerHeight", "outerWidth", "outerHeight",
    "scrollTo", "scrollBy", "scrollX", "scrollY", "pageXOffset", "pageYOffset", "matchMedia", "performance",
    "crypto", "atob", "btoa", "indexedDB", "FormData", "Blob", "URL", "DOMParser", "HTMLElement", "Node",
    "Element", "removeEventListener", "dispatchEvent", "devicePixelRatio", "getSelection", "name", "status",
    "onerror", "onunload", "onbeforeunload", "onresize",
};

// [ ] -> [ window.onload ]
duk_ret_t ReadOnload(duk_context* context, void*) {
    duk_get_global_string(context, "onload");
    return 1;
}

// [ handler ] -> [ undefined ]: window.onload set.
duk_ret_t WriteOnload(duk_context* context, void*) {
    duk_put_global_string(context, "onload");
    duk_push_undefined(context);
    return 1;
}

PageDom& Dom(duk_context* context) { return *static_cast<PageDom*>(PageRuntime::StashedPointer(context, StashDom)); }

void PushElement(duk_context* context, size_t index) {
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashElements);
    duk_get_prop_index(context, -1, static_cast<duk_uarridx_t>(index));
    duk_replace(context, -3);
    duk_pop(context);
}

// get(target, key): the target's members, and an end of the run for any
// other name (document).
duk_ret_t StrictGet(duk_context* context) {
    // JSON.stringify looks for toJSON on the objects it meets, so that name goes to TargetMember
    // even though the document has no such member; otherwise that probe alone would end the run.
    if (!IsName(context, 1) || HasMember(context) || std::strcmp(duk_get_string(context, 1), "toJSON") == 0)
        return TargetMember(context);
    return EndOnFeature(context, "");
}

// set(target, key, value): no member of the document can be set.
duk_ret_t StrictSet(duk_context* context) {
    return IsName(context, 1) ? EndOnFeature(context, "setting ") : SetOnTarget(context);
}

// Index of the first parsed element whose id is argument 0; -1 for none.
long FindById(duk_context* context) {
    std::string id;
    if (!Utf8Argument(context, 0, id))
        return -1;
    const PageDom& dom = Dom(context);
    // The bound is Parsed(), not the element count, so an id further down the page is not found
    // until ParsedUpTo has passed it.
    for (size_t i = 0; i < dom.Parsed(); ++i) {
        const std::string* own = dom.Document().Elements()[i].Attribute("id");
        if (own && *own == id)
            return static_cast<long>(i);
    }
    return -1;
}

duk_ret_t GetElementById(duk_context* context) {
    // The argument becomes text here, where no C++ object is alive, because a toString of the
    // page's may throw past this function. FindById then works on a finished string and keeps its
    // own std::string to itself.
    duk_to_string(context, 0);
    long found = FindById(context);
    if (found < 0)
        duk_push_null(context);
    else
        PushElement(context, static_cast<size_t>(found));
    return 1;
}

// [ ... ] -> [ ... array ] of the parsed elements with the tag ("*": all).
void PushElementsTagged(duk_context* context, const char* tag) {
    // The array is made afresh for each call and not updated afterwards, so elements parsed later
    // do not join an array the page already holds.
    duk_push_array(context);
    const PageDom& dom = Dom(context);
    duk_uarridx_t count = 0;
    for (size_t i = 0; i < dom.Parsed(); ++i) {
        const std::string& own = dom.Document().Elements()[i].tag;
        if (std::strcmp(tag, "*") != 0 && own != tag)
            continue;
        PushElement(context, i);
        duk_put_prop_index(context, -2, count++);
    }
}

duk_ret_t GetElementsByTagName(duk_context* context) {
    duk_to_string(context, 0);
    {
        std::string tag;
        // The lower-cased name stays on the value stack under the result array, which keeps the
        // engine's pointer to it valid while PushElementsTagged compares; "EMBED" is looked up as
        // "embed".
        PushUtf8(context, Utf8Argument(context, 0, tag) ? LowerCase(tag) : std::string());
    }
    PushElementsTagged(context, duk_get_string(context, -1));
    return 1;
}

duk_ret_t Embeds(duk_context* context) {
    PushElementsTagged(context, "embed");
    return 1;
}

duk_ret_t ReadyStateGetter(duk_context* context) {
    duk_push_string(context, Dom(context).ReadyState());
    return 1;
}

// addEventListener(type, listener) on the target named by the magic: 0 for
// window, 1 for document.
duk_ret_t AddEventListener(duk_context* context) {
    bool onDocument = duk_get_current_magic(context) == 1;
    const char* type = duk_to_string(context, 0);
    bool offered = std::strcmp(type, "DOMContentLoaded") == 0 || (!onDocument && std::strcmp(type, "load") == 0);
    if (!offered) {
        // The message is built as an engine string because EndOnUnsupported throws, and a
        // std::string held here would not be destroyed.
        duk_push_sprintf(context, "%s.addEventListener for \"%s\" events", onDocument ? "document" : "window", type);
        return PageRuntime::EndOnUnsupported(context, duk_get_string(context, -1));
    }
    if (!duk_is_callable(context, 1))
        return 0;
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashListeners);
    duk_get_prop_string(context, -1, onDocument ? "document" : "window");
    duk_get_prop_string(context, -1, type);
    duk_size_t count = duk_get_length(context, -1);
    // A listener added again is not added twice, as in a browser.
    for (duk_uarridx_t i = 0; i < count; ++i) {
        duk_get_prop_index(context, -1, i);
        bool same = duk_strict_equals(context, -1, 1) != 0;
        duk_pop(context);
        if (same)
            return 0;
    }
    duk_dup(context, 1);
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(count));
    return 0;
}

duk_ret_t Alert(duk_context* context) {
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(context, 0, &length);
    // A C++ exception must not pass through the engine's C frames, so a line that cannot be built
    // or printed is dropped and the page goes on.
    try {
        Dom(context).Output().Console("alert: " + EngineToUtf8(text, length));
    } catch (...) {
    }
    return 0;
}

// A member of window that browsers have and the host does not offer, by
// the magic: its index in WindowFeatures. Reading it ends the run; so does
// setting location or an event handler, while any other name the page sets
// becomes a variable of its own, as a global such as `status` is in old pages.
duk_ret_t WindowFeature(duk_context* context) {
    const char* name = WindowFeatures[duk_get_current_magic(context)];
    // One function is both getter and setter, told apart by the argument count. It is installed
    // with DUK_VARARGS so that the stack holds just what was passed; a fixed count would be padded
    // with undefined and make a read look like a write.
    bool setting = duk_get_top(context) > 0;
    if (setting && std::strcmp(name, "location") != 0 && std::strncmp(name, "on", 2) != 0) {
        duk_push_global_object(context);
        duk_push_string(context, name);
        duk_dup(context, 0);
        // Defining the property replaces the accessor by a plain value, where an ordinary put
        // would call this setter again. From then on the name no longer leads here: after `status
        // = "ready"`, reading `status` just gives "ready".
        duk_def_prop(context, -3,
                     DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_ENUMERABLE |
                         DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_FORCE);
        return 0;
    }
    duk_push_sprintf(context, "%swindow.%s", setting ? "setting " : "", name);
    return PageRuntime::EndOnUnsupported(context, duk_get_string(context, -1));
}

// [ ... lists ] -> [ ... lists ]: adds the target's entry, an object with one empty array per
// event type. The types must match those AddEventListener accepts, since it and Fire take the
// array without checking that it exists.
void PutListenerLists(duk_context* context, const char* target, bool load) {
    duk_push_object(context);
    duk_push_array(context);
    duk_put_prop_string(context, -2, "DOMContentLoaded");
    if (load) {
        duk_push_array(context);
        duk_put_prop_string(context, -2, "load");
    }
    duk_put_prop_string(context, -2, target);
}

void InstallWindow(duk_context* context) {
    duk_push_global_object(context);
    duk_dup(context, -1);
    duk_put_prop_string(context, -2, "window");
    duk_dup(context, -1);
    duk_put_prop_string(context, -2, "self");
    duk_push_c_function(context, AddEventListener, 3);
    duk_set_magic(context, -1, 0);
    duk_put_prop_string(context, -2, "addEventListener");
    duk_push_c_function(context, Alert, 1);
    duk_put_prop_string(context, -2, "alert");
    duk_push_null(context);
    duk_put_prop_string(context, -2, "onload");
    int magic = 0;
    for (const char* name : WindowFeatures) {
        duk_push_string(context, name);
        duk_push_c_function(context, WindowFeature, DUK_VARARGS);
        // The magic is the name's index in WindowFeatures, so one C function serves the whole
        // table and finds its name again when called.
        duk_set_magic(context, -1, magic);
        duk_dup(context, -1);
        duk_def_prop(context, -4,
                     DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE |
                         DUK_DEFPROP_CLEAR_ENUMERABLE);
        ++magic;
    }
    duk_pop(context);
}

void InstallDocument(duk_context* context) {
    duk_push_object(context);
    duk_push_string(context, "document");
    duk_put_prop_string(context, -2, OwnerKey);
    duk_push_c_function(context, GetElementById, 1);
    duk_put_prop_string(context, -2, "getElementById");
    duk_push_c_function(context, GetElementsByTagName, 1);
    duk_put_prop_string(context, -2, "getElementsByTagName");
    duk_push_c_function(context, AddEventListener, 3);
    duk_set_magic(context, -1, 1);
    duk_put_prop_string(context, -2, "addEventListener");
    duk_push_string(context, "embeds");
    duk_push_c_function(context, Embeds, 0);
    duk_def_prop(context, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE);
    duk_push_string(context, "readyState");
    duk_push_c_function(context, ReadyStateGetter, 0);
    duk_def_prop(context, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE);
    // The members have to be on the plain object before it is wrapped: once the proxy stands, a
    // put by name goes through StrictSet, which ends the run.
    PushHandler(context, StrictGet, StrictSet, nullptr);
    duk_push_proxy(context, 0);
    duk_push_global_stash(context);
    duk_dup(context, -2);
    // Fire takes `this` for the document's listeners from this stashed copy, so it stays the same
    // object if the page assigns something else to the global document.
    duk_put_prop_string(context, -2, StashDocument);
    duk_pop(context);
    duk_put_global_string(context, "document");
}

}  // namespace

PageDom::PageDom(PageRuntime& runtime, const PageDocument& document, PageOutput& output)
    : runtime_(runtime), document_(document), output_(output) {}

// The stash entries are made before the loop because SetElement writes into the array kept there.
// Install has to run before ParsedUpTo, since InstallWindow sets onload to null and would drop a
// handler taken from the body.
void PageDom::Install() {
    duk_context* context = runtime_.Context();
    // The engine keeps the bare address, so this object must stay alive for as long as page code
    // can run.
    runtime_.StashPointer(StashDom, this);
    InstallElementViews(context, document_);
    duk_push_global_stash(context);
    duk_push_object(context);
    PutListenerLists(context, "window", true);
    PutListenerLists(context, "document", false);
    duk_put_prop_string(context, -2, StashListeners);
    duk_push_array(context);
    duk_put_prop_string(context, -2, StashElements);
    duk_pop(context);
    for (size_t i = 0; i < document_.Elements().size(); ++i) {
        PushElementView(context, document_, i);
        SetElement(i);
    }
    InstallWindow(context);
    InstallDocument(context);
}

// Reads whatever now stands at the index, so a caller that wants the view Install made must ask
// before SetElement replaces it.
void PageDom::PushView(size_t index) { PushElement(runtime_.Context(), index); }

void PageDom::SetElement(size_t index) {
    duk_context* context = runtime_.Context();
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashElements);
    // The stack is [ ... object stash array ] here; a copy of the object goes into the array, and
    // the final pop of three takes the caller's object too.
    duk_dup(context, -3);
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(index));
    duk_pop_3(context);
}

void PageDom::ParsedUpTo(size_t index) {
    // Clamped to the element count: with 10 elements, index 3 makes 4 visible and index 20 makes
    // 10. An index already passed changes nothing, as parsed_ only grows.
    size_t count = index + 1 < document_.Elements().size() ? index + 1 : document_.Elements().size();
    for (; parsed_ < count; ++parsed_) {
        // The body's onload attribute is window.onload from where it is parsed.
        const DocumentElement& element = document_.Elements()[parsed_];
        const std::string* onload = element.Attribute("onload");
        if (element.tag != "body" || !onload ||
            !runtime_.PushFunction("event", *onload, document_.File(), element.line))
            continue;
        // The page may have made onload a setter, so it is set protected.
        if (duk_safe_call(runtime_.Context(), WriteOnload, nullptr, 1, 1) != DUK_EXEC_SUCCESS)
            runtime_.ReportUncaught(-1, "in setting window.onload from <body onload>");
        duk_pop(runtime_.Context());
    }
}

void PageDom::FireContentLoaded() {
    readyState_ = "interactive";
    Fire("document", "DOMContentLoaded");
    Fire("window", "DOMContentLoaded");
}

void PageDom::FireLoad() {
    readyState_ = "complete";
    duk_context* context = runtime_.Context();
    // window.onload runs first, then the listeners in the order they were
    // added. The page may have made onload a getter, so it is read protected.
    if (duk_safe_call(context, ReadOnload, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
        runtime_.ReportUncaught(-1, "in reading window.onload");
        duk_pop(context);
    } else if (duk_is_callable(context, -1)) {
        // The handler is called as a method of window: the global object goes on top as `this`,
        // giving CallListener the pair it expects and removes.
        duk_push_global_object(context);
        CallListener("load", "in window.onload");
    } else {
        duk_pop(context);
    }
    // If window.onload ended the run, Fire sees that and calls none of the listeners.
    Fire("window", "load");
}

void PageDom::CallListener(const char* type, const char* where) {
    duk_context* context = runtime_.Context();
    duk_push_object(context);
    duk_push_string(context, type);
    duk_put_prop_string(context, -2, "type");
    if (duk_pcall_method(context, 1) != DUK_EXEC_SUCCESS)
        runtime_.ReportUncaught(-1, where);
    // The call has replaced the listener, `this` and the event by one value, a result or an error,
    // so a single pop restores the stack.
    duk_pop(context);
}

void PageDom::Fire(const char* target, const char* type) {
    duk_context* context = runtime_.Context();
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashListeners);
    duk_get_prop_string(context, -1, target);
    duk_get_prop_string(context, -1, type);
    // A listener added while the event is dispatched is not called for it.
    duk_size_t count = duk_get_length(context, -1);
    std::string where = std::string("in a ") + type + " listener";
    // The run's end is checked before each call, so a listener that uses something not offered
    // keeps the later ones from running.
    for (duk_uarridx_t i = 0; i < count && !runtime_.Ended(); ++i) {
        // Four values stay on the stack through the loop: the stash, the lists, the target's
        // object and the listener array. With the listener on top, the stash is at -5, where the
        // document is read from.
        duk_get_prop_index(context, -1, i);
        if (std::strcmp(target, "window") == 0)
            duk_push_global_object(context);
        else
            duk_get_prop_string(context, -5, StashDocument);
        CallListener(type, where.c_str());
    }
    duk_pop_n(context, 4);
}

const PageDocument& PageDom::Document() const { return document_; }

PageOutput& PageDom::Output() const { return output_; }

size_t PageDom::Parsed() const { return parsed_; }

const char* PageDom::ReadyState() const { return readyState_; }

}  // namespace host
