// The small DOM of an HTML page in the page host: enough for pages that drive
// a plug-in, and an end of the run with a message for anything else.
//
//   window, self                the global object
//   document.getElementById(id), document.getElementsByTagName(name),
//   document.embeds, document.readyState, document.addEventListener(
//   "DOMContentLoaded", f)
//   window.addEventListener("load" | "DOMContentLoaded", f), window.onload
//   alert(value)                prints "alert: value"
//   the elements                as ElementView makes them
//
// Lookups see the elements parsed so far: while a script runs, those up to
// and including its own <script> element. Any other member of document, and
// the browser's members of window and of elements that the host does not
// offer, end the run with a message naming them and the page's line.
#ifndef MORVANE_HOST_PAGE_DOM_H
#define MORVANE_HOST_PAGE_DOM_H

#include "PageDocument.h"
#include "PageOutput.h"
#include "PageRuntime.h"

#include <cstddef>

namespace host {

class PageDom {
public:
    // alert() prints on `output`.
    PageDom(PageRuntime& runtime, const PageDocument& document, PageOutput& output);
    virtual ~PageDom() = default;
    PageDom(const PageDom&) = delete;
    PageDom& operator=(const PageDom&) = delete;

    // window, self, document and alert, and the page's object for every
    // element, which SetElement can replace before the scripts run.
    virtual void Install();

    // [ ... ] -> [ ... view ]: the element's own members, as Install made
    // them, for the object that stands for the element.
    virtual void PushView(size_t index);
    // [ ... object ] -> [ ... ]: the object the page sees for the element.
    virtual void SetElement(size_t index);

    // The document is parsed up to and including element index.
    virtual void ParsedUpTo(size_t index);
    // "loading", then "interactive" when DOMContentLoaded fires, then
    // "complete" when load fires. The caller fires them once the document is
    // parsed to its end, and only while the run has not ended.
    virtual void FireContentLoaded();
    virtual void FireLoad();

    const PageDocument& Document() const;
    PageOutput& Output() const;
    // How many elements, from the first, the page can see.
    size_t Parsed() const;
    const char* ReadyState() const;

private:
    void Fire(const char* target, const char* type);
    // [ ... listener this ] -> [ ... ]: calls the listener with an event
    // {type}, reporting what it leaves uncaught as raised `where`.
    void CallListener(const char* type, const char* where);

    PageRuntime& runtime_;
    const PageDocument& document_;
    PageOutput& output_;
    size_t parsed_ = 0;
    const char* readyState_ = "loading";
};

}  // namespace host

#endif
