// The arguments of one call from the page into the plug-in. As a browser
// does, the host owns what they point at for the length of the call: the
// strings' bytes and one reference to each object, given back when the list
// goes.
#ifndef MORVANE_HOST_ARGUMENT_LIST_H
#define MORVANE_HOST_ARGUMENT_LIST_H

#include "Browser.h"

#include <deque>
#include <string>
#include <vector>

namespace host {

class ArgumentList {
public:
    explicit ArgumentList(Browser& browser);
    virtual ~ArgumentList();
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;

    void Add(const NPVariant& value);
    // Bytes that stay where they are until the list goes.
    const std::string& Keep(std::string text);
    // Takes over one reference to the object.
    void Hold(NPObject* object);

    const NPVariant* Values() const;
    uint32_t Count() const;

private:
    Browser& browser_;
    std::vector<NPVariant> values_;
    std::deque<std::string> texts_;
    std::vector<NPObject*> held_;
};

}  // namespace host

#endif
