// How a browser embeds a plug-in for an <embed> or <object> element: what
// NPP_New receives as argn and argv, and the size of the plug-in's window.
#ifndef MORVANE_HOST_ELEMENT_EMBEDDING_H
#define MORVANE_HOST_ELEMENT_EMBEDDING_H

#include "Embedding.h"
#include "PageDocument.h"

#include <string>
#include <vector>

namespace host {

// The element's attributes in the page's order; for an <object>, then a
// PARAM entry without a value and the names and values of its <param>
// children that have a name.
std::vector<EmbeddingArgument> EmbeddingArguments(const PageDocument& document, size_t index);

// A width or height as browsers read the attribute: its leading digits, as
// pixels. Absent, a percentage (which needs a layout the host does not
// make) or no digits give the fallback, the browsers' default.
int ElementDimension(const std::string* value, int fallback);

// The browsers' default size of a plug-in's rectangle.
const int DefaultEmbeddingWidth = 300;
const int DefaultEmbeddingHeight = 150;

}  // namespace host

#endif
