/*
 * Loads a page's parsed elements from a JSON file and answers questions about them. Read decodes
 * the text in a short-lived script heap, and ElementAt copies each element's texts and numbers
 * into plain C++ values, so nothing refers to the engine once Read returns. Attribute is the
 * lookup on which an element's name, script kind and plug-in match rest, and types are compared
 * only after Normalized has run on them.
 */
#include "PageDocument.h"

#include "DomSupport.h"
#include "EngineText.h"

#include "duktape.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace host {

namespace {

struct HeapDeleter {
    void operator()(duk_context* context) const { duk_destroy_heap(context); }
};

// [ text ] -> [ value ]
duk_ret_t Decode(duk_context* context, void*) {
    // Malformed JSON makes this throw, so Read runs it through duk_safe_call.
    duk_json_decode(context, -1);
    return 1;
}

// The decoded values are plain data, so reading them runs no page code and
// throws nothing.

// [ ... value ] -> [ ... ]: the value's text in UTF-8, empty for no text.
std::string PoppedText(duk_context* context) {
    // The text is copied before the pop, after which the engine may free its string.
    std::string utf8 = duk_is_string(context, -1) ? Utf8At(context, -1) : std::string();
    duk_pop(context);
    return utf8;
}

std::string TextProperty(duk_context* context, duk_idx_t object, const char* name) {
    duk_get_prop_string(context, object, name);
    return PoppedText(context);
}

std::string TextAt(duk_context* context, duk_idx_t array, duk_uarridx_t index) {
    duk_get_prop_index(context, array, index);
    return PoppedText(context);
}

int IntProperty(duk_context* context, duk_idx_t object, const char* name, int fallback) {
    duk_get_prop_string(context, object, name);
    int value = duk_is_number(context, -1) ? duk_get_int(context, -1) : fallback;
    duk_pop(context);
    return value;
}

// Read passes -1 as the object. That keeps meaning the same value because each helper leaves the
// stack as it found it and the attributes array is popped before the source is read.
DocumentElement ElementAt(duk_context* context, duk_idx_t object) {
    DocumentElement element;
    element.tag = TextProperty(context, object, "tag");
    // -1 equals no element's index, so an element without a parent counts as nobody's child.
    element.parent = IntProperty(context, object, "parent", -1);
    element.line = IntProperty(context, object, "line", 0);
    duk_get_prop_string(context, object, "attributes");
    duk_size_t count = duk_is_array(context, -1) ? duk_get_length(context, -1) : 0;
    for (duk_uarridx_t i = 0; i < count; ++i) {
        duk_get_prop_index(context, -1, i);
        // Each entry holds the name at 0 and the value at 1. The two calls may run in either
        // order, since both leave the stack unchanged.
        element.attributes.emplace_back(TextAt(context, -1, 0), TextAt(context, -1, 1));
        duk_pop(context);
    }
    duk_pop(context);
    // The source text is empty both when absent and when given as empty; this flag tells the two
    // apart.
    element.hasSource = duk_has_prop_string(context, object, "source") != 0;
    element.source = TextProperty(context, object, "source");
    element.text = TextProperty(context, object, "text");
    return element;
}

// The JavaScript MIME types that browsers run, in lower case.
const char* const JavaScriptTypes[] = {
    "application/ecmascript", "application/javascript", "application/x-ecmascript", "application/x-javascript",
    "text/ecmascript",        "text/javascript",        "text/javascript1.0",       "text/javascript1.1",
    "text/javascript1.2",     "text/javascript1.3",     "text/javascript1.4",       "text/javascript1.5",
    "text/jscript",           "text/livescript",        "text/x-ecmascript",        "text/x-javascript",
};

// Without the surrounding white space and in lower case, as browsers
// compare types.
std::string Normalized(const std::string& text) {
    const char* space = " \t\n\f\r";
    size_t begin = text.find_first_not_of(space);
    // Text of nothing but white space ends here, since substr would throw for a start of npos.
    if (begin == std::string::npos)
        return std::string();
    return dom::LowerCase(text.substr(begin, text.find_last_not_of(space) - begin + 1));
}

// Expects a type that is already normalized, as the comparison is exact.
bool IsJavaScriptType(const std::string& type) {
    for (const char* known : JavaScriptTypes)
        if (type == known)
            return true;
    return false;
}

}  // namespace

std::string DocumentElement::Name() const {
    const std::string* id = Attribute("id");
    return "<" + tag + (id ? " id=\"" + *id + "\"" : std::string()) + ">";
}

DocumentElement::Script DocumentElement::ScriptKind() const {
    const std::string* type = Attribute("type");
    const std::string* language = Attribute("language");
    // A type that is not empty decides alone, and one of only white space gives Other. An empty
    // type gives Classic whatever the language says. Only without a type does the language count:
    // "JavaScript1.2" becomes "text/javascript1.2" and gives Classic, "vbscript" gives Other.
    if (type && !type->empty()) {
        std::string normal = Normalized(*type);
        if (normal == "module")
            return Script::Module;
        return IsJavaScriptType(normal) ? Script::Classic : Script::Other;
    }
    if (!type && language && !language->empty())
        return IsJavaScriptType("text/" + Normalized(*language)) ? Script::Classic : Script::Other;
    return Script::Classic;
}

bool DocumentElement::Embeds(const std::string& mimeType) const {
    const std::string* type = Attribute("type");
    return (tag == "embed" || tag == "object") && type && Normalized(*type) == Normalized(mimeType);
}

// The comparison is exact and the first of any duplicates wins. The pointer leads into the
// element's own list, so it holds only while that list stays unchanged.
const std::string* DocumentElement::Attribute(const std::string& name) const {
    for (const auto& attribute : attributes)
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

bool PageDocument::Read(const std::string& path, std::string& failure) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        failure = "cannot read the page's document " + path;
        return false;
    }
    std::ostringstream read;
    read << file.rdbuf();
    std::string json = read.str();
    // Owns the heap, so every return below destroys it.
    std::unique_ptr<duk_context, HeapDeleter> heap(duk_create_heap_default());
    duk_context* context = heap.get();
    if (!context) {
        failure = "no memory to read the page's document";
        return false;
    }
    duk_push_lstring(context, json.data(), json.size());
    // The status is checked first because a failed call leaves the error in the result's place,
    // and an error is an object too.
    if (duk_safe_call(context, Decode, nullptr, 1, 1) != DUK_EXEC_SUCCESS || !duk_is_object(context, -1)) {
        failure = "the page's document " + path + " is not one that script/html-document wrote";
        return false;
    }
    file_ = TextProperty(context, -1, "file");
    duk_get_prop_string(context, -1, "elements");
    // A missing list, or one that is no array, counts as empty, and Read still succeeds.
    duk_size_t count = duk_is_array(context, -1) ? duk_get_length(context, -1) : 0;
    for (duk_uarridx_t i = 0; i < count; ++i) {
        duk_get_prop_index(context, -1, i);
        if (duk_is_object(context, -1))
            elements_.push_back(ElementAt(context, -1));
        duk_pop(context);
    }
    return true;
}

const std::string& PageDocument::File() const { return file_; }

const std::vector<DocumentElement>& PageDocument::Elements() const { return elements_; }

}  // namespace host
