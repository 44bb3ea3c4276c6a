// The objects that cross between the two sides. A page object (a function
// or object of the page that the plug-in is given) is an NPObject here whose
// calls go to the page side; the page side keeps the value under its id for
// as long as this object lives, and forgets it when the plug-in's last
// reference goes. A plug-in object handed to the page keeps one reference
// here, under its id, until the run gives the page's references back.
#ifndef MORVANE_HOST_PAGE_OBJECTS_H
#define MORVANE_HOST_PAGE_OBJECTS_H

#include "Browser.h"
#include "Channel.h"
#include "Frame.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

class PageObjects {
public:
    PageObjects(Browser& browser, Channel& channel);
    virtual ~PageObjects();
    PageObjects(const PageObjects&) = delete;
    PageObjects& operator=(const PageObjects&) = delete;

    static const NPClass* PageClass();

    // A value for the page side; a plug-in object is registered under an id.
    void Write(FrameWriter& frame, const NPVariant& value);
    // A value from the page side as the plug-in receives it: it holds a
    // reference of its own to an object, and its text lives in `storage`.
    NPVariant Read(const FrameValue& value, std::string& storage);
    // The same as a result the plug-in owns: a text in an NPN_MemAlloc block.
    bool ReadResult(const FrameValue& value, NPVariant* result);
    // The plug-in object under an id the page side names, or null.
    NPObject* PluginObject(uint32_t id) const;
    uint32_t IdOf(NPObject* object);

    // Gives back the page's references to plug-in objects.
    void ReleasePluginObjects();
    // The page objects the plug-in still holds, with their reference counts.
    std::vector<uint32_t> HeldPageObjects() const;

    Channel& PageChannel();
    void Forget(uint32_t id);

private:
    Browser& browser_;
    Channel& channel_;
    std::map<uint32_t, NPObject*> pageObjects_;
    std::map<uint32_t, NPObject*> pluginObjects_;
    std::map<NPObject*, uint32_t> pluginIds_;
    uint32_t nextPluginId_ = 1;
};

// Page arguments for one call, given back when the call is over.
class PageArguments {
public:
    PageArguments(Browser& browser, PageObjects& objects, FrameReader& frame);
    virtual ~PageArguments();
    PageArguments(const PageArguments&) = delete;
    PageArguments& operator=(const PageArguments&) = delete;

    const NPVariant* Values() const;
    uint32_t Count() const;

private:
    Browser& browser_;
    std::vector<std::string> storage_;
    std::vector<NPVariant> values_;
};

}  // namespace host

#endif
