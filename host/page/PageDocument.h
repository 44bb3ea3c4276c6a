// An HTML page as the page host sees it: its elements in document order, as
// script/html-document writes them after parsing the page as a browser does.
// Each element has its tag, its attributes in the page's order, the line of
// the page on which its start tag ends, and its parent; a script has its own
// text (which begins on that line) or the file its src names.
#ifndef MORVANE_HOST_PAGE_DOCUMENT_H
#define MORVANE_HOST_PAGE_DOCUMENT_H

#include <string>
#include <utility>
#include <vector>

namespace host {

struct DocumentElement {
    std::string tag;
    int parent = -1;
    int line = 0;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool hasSource = false;
    std::string source;
    std::string text;

    // Null when the element has no such attribute; names are lower case, as
    // the parser gives them.
    const std::string* Attribute(const std::string& name) const;
    // How messages name the element: <embed id="timeline">, or <div>.
    std::string Name() const;

    // What a browser does with a <script> element: runs it as a classic
    // script when its type (or else its language) names JavaScript, takes
    // it as a module for type="module", and skips it for any other type.
    enum class Script { Classic, Module, Other };
    Script ScriptKind() const;
    // An <embed> or <object> of the MIME type.
    bool Embeds(const std::string& mimeType) const;
};

class PageDocument {
public:
    // Reads a document file; false with what went wrong.
    virtual bool Read(const std::string& path, std::string& failure);
    virtual ~PageDocument() = default;

    // The page's own file, as the run names it.
    const std::string& File() const;
    const std::vector<DocumentElement>& Elements() const;

private:
    std::string file_;
    std::vector<DocumentElement> elements_;
};

}  // namespace host

#endif
