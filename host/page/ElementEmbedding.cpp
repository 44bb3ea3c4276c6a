/*
 * Turns a parsed element into what a plug-in is started with: an ordered list of names and values,
 * and a pixel size read from an attribute's text. Neither function changes the document.
 */
#include "ElementEmbedding.h"

namespace host {

std::vector<EmbeddingArgument> EmbeddingArguments(const PageDocument& document, size_t index) {
    const std::vector<DocumentElement>& elements = document.Elements();
    const DocumentElement& element = elements[index];
    std::vector<EmbeddingArgument> arguments;
    for (const auto& attribute : element.attributes)
        arguments.push_back({attribute.first, attribute.second, true});
    if (element.tag != "object")
        return arguments;
    arguments.push_back({"PARAM", std::string(), false});
    // The scan starts after the element, so it relies on children being listed later than their
    // parent. A param nested deeper has another parent and is left out.
    for (size_t i = index + 1; i < elements.size(); ++i) {
        const std::string* name = elements[i].Attribute("name");
        const std::string* value = elements[i].Attribute("value");
        if (elements[i].parent == static_cast<int>(index) && elements[i].tag == "param" && name)
            arguments.push_back({*name, value ? *value : std::string(), true});
    }
    return arguments;
}

int ElementDimension(const std::string* value, int fallback) {
    if (!value)
        return fallback;
    // The largest a window may be, whatever the page asks.
    const long largest = 16384;
    size_t at = value->find_first_not_of(" \t\n\f\r");
    long pixels = 0;
    bool digits = false;
    for (; at < value->size() && (*value)[at] >= '0' && (*value)[at] <= '9'; ++at) {
        digits = true;
        pixels = pixels * 10 + ((*value)[at] - '0');
        // Clamping at each digit keeps the product at 163849 or less, so a long row of digits
        // cannot overflow.
        if (pixels > largest)
            pixels = largest;
    }
    // "120px" gives 120, but "50%" gives the fallback.
    if (!digits || (at < value->size() && (*value)[at] == '%'))
        return fallback;
    return static_cast<int>(pixels);
}

}  // namespace host
