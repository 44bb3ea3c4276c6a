// The object that stands for an element of an HTML page: its id, tagName,
// nodeName, getAttribute, hasAttribute and toString, and for an <embed> or
// <object> the attributes it reflects (width, height, type, name, src or
// data). The browser's members of elements that the host does not offer
// (style, innerHTML, parentNode, ...) end the run when read or set, and so
// does setting one of the element's own; any other name is the page's own.
#ifndef MORVANE_HOST_ELEMENT_VIEW_H
#define MORVANE_HOST_ELEMENT_VIEW_H

#include "PageDocument.h"

#include "duktape.h"

#include <cstddef>

namespace host {

// Once for the heap, before the first view: the document the views read.
void InstallElementViews(duk_context* context, const PageDocument& document);
// [ ... ] -> [ ... view ] for the document's element at index.
void PushElementView(duk_context* context, const PageDocument& document, size_t index);

}  // namespace host

#endif
