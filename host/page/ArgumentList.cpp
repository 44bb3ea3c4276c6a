/*
 * Collects the values of one call in order, next to the texts and objects they point at, which
 * stay alive until the list is destroyed.
 */
#include "ArgumentList.h"

namespace host {

ArgumentList::ArgumentList(Browser& browser) : browser_(browser) {}

ArgumentList::~ArgumentList() {
    for (NPObject* object : held_)
        browser_.ReleaseObject(object);
}

void ArgumentList::Add(const NPVariant& value) { values_.push_back(value); }

const std::string& ArgumentList::Keep(std::string text) {
    // A deque's push_back moves no earlier element, so references handed out before stay valid.
    texts_.push_back(std::move(text));
    return texts_.back();
}

void ArgumentList::Hold(NPObject* object) { held_.push_back(object); }

const NPVariant* ArgumentList::Values() const { return values_.empty() ? nullptr : values_.data(); }

uint32_t ArgumentList::Count() const { return static_cast<uint32_t>(values_.size()); }

}  // namespace host
