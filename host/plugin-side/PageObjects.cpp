/*
 * Translates values between NPVariants and frames, with ids standing for objects so that no
 * pointer crosses. A page object becomes an NPObject whose class functions send their calls
 * through CallPage; a plug-in object goes out under an id from IdOf. Write and Read convert single
 * values, ReadResult hands a result over to the plug-in, and PageArguments holds the arguments for
 * one call. The map of page objects owns no references, while the map of plug-in objects owns one
 * for each entry.
 */
#include "PageObjects.h"

#include "RunActivity.h"
#include "Variants.h"

#include <cstring>

namespace host {

namespace {

// The back pointer is null until Read fills it in and again once the PageObjects is destroyed; the
// id is the page side's own.
struct PageObject : NPObject {
    PageObjects* objects = nullptr;
    uint32_t id = 0;
};

NPObject* Allocate(NPP, NPClass*) { return new PageObject; }

// Runs when the last reference goes. Forget removes the map entry before the memory is freed, so
// Read cannot find a dead object; with the owner gone there is no map and no channel to tell.
void Deallocate(NPObject* object) {
    auto* page = static_cast<PageObject*>(object);
    if (page->objects)
        page->objects->Forget(page->id);
    delete page;
}

// One call of the page object on the page side; false when it threw.
template <typename Add>
bool CallPage(NPObject* object, Message message, NPVariant* result, Add add) {
    auto* page = static_cast<PageObject*>(object);
    // This check comes before add runs, because the callbacks that write arguments use the same
    // pointer.
    if (!page->objects)
        return false;
    FrameWriter request(message);
    request.Object(FrameValue::PageObject, page->id);
    add(request);
    RunActivity activity("a page callback, called by the plug-in");
    FrameReader answer = page->objects->PageChannel().Request(request);
    // The answer starts with a bool for success and then the value, so the two have to be read in
    // this order.
    bool answered = answer.NextBool();
    FrameValue value = answer.Next();
    if (!answered)
        return false;
    // HasMethod, HasProperty and SetProperty pass no result; for them the leading bool is the
    // whole outcome.
    return result ? page->objects->ReadResult(value, result) : true;
}

// An identifier without a text goes as an empty string, so the values after it keep their places
// in the frame.
void AddName(FrameWriter& request, NPIdentifier name) {
    const std::string_view* text = Browser::IdentifierName(name);
    request.String(text ? std::string(*text) : std::string());
}

void AddArguments(PageObjects& objects, FrameWriter& request, const NPVariant* args, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        objects.Write(request, args[i]);
}

bool HasMethod(NPObject* object, NPIdentifier name) {
    return CallPage(object, Message::PageHasMethod, nullptr, [&](FrameWriter& r) { AddName(r, name); });
}

bool HasProperty(NPObject* object, NPIdentifier name) {
    return CallPage(object, Message::PageHasProperty, nullptr, [&](FrameWriter& r) { AddName(r, name); });
}

bool Invoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count, NPVariant* result) {
    auto* page = static_cast<PageObject*>(object);
    return CallPage(object, Message::PageInvoke, result, [&](FrameWriter& r) {
        AddName(r, name);
        AddArguments(*page->objects, r, args, count);
    });
}

bool InvokeDefault(NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result) {
    auto* page = static_cast<PageObject*>(object);
    return CallPage(object, Message::PageInvokeDefault, result,
                    [&](FrameWriter& r) { AddArguments(*page->objects, r, args, count); });
}

bool GetProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
    return CallPage(object, Message::PageGetProperty, result, [&](FrameWriter& r) { AddName(r, name); });
}

bool SetProperty(NPObject* object, NPIdentifier name, const NPVariant* value) {
    auto* page = static_cast<PageObject*>(object);
    return CallPage(object, Message::PageSetProperty, nullptr, [&](FrameWriter& r) {
        AddName(r, name);
        page->objects->Write(r, *value);
    });
}

// The slots are positional; the null ones are invalidate, removeProperty, enumerate and construct.
// The address of this table is also how Write recognizes a page object.
NPClass PageObjectClass = {
    NP_CLASS_STRUCT_VERSION, Allocate,      Deallocate,  nullptr,     HasMethod, Invoke, InvokeDefault,
    HasProperty,             GetProperty, SetProperty, nullptr,     nullptr,   nullptr,
};

}  // namespace

PageObjects::PageObjects(Browser& browser, Channel& channel) : browser_(browser), channel_(channel) {}

// The plug-in may still hold page objects at this point. Clearing their back pointers makes later
// calls return false and keeps Deallocate from reaching into this object after its end.
PageObjects::~PageObjects() {
    for (auto& entry : pageObjects_)
        static_cast<PageObject*>(entry.second)->objects = nullptr;
}

const NPClass* PageObjects::PageClass() { return &PageObjectClass; }

Channel& PageObjects::PageChannel() { return channel_; }

// Called from Deallocate when the object is going. Release has no answer, so it is sent without
// waiting; if the same id comes again later, Read makes a new object.
void PageObjects::Forget(uint32_t id) {
    pageObjects_.erase(id);
    FrameWriter release(Message::Release);
    release.Object(FrameValue::PageObject, id);
    channel_.Send(release);
}

// An object gets one id and one reference however often it crosses: the first gets id 1, the
// second 2, and the first again 1. The reference also keeps its address from being reused while it
// is a key in the map. Ids go on counting after ReleasePluginObjects, so an old id does not come
// to name another object.
uint32_t PageObjects::IdOf(NPObject* object) {
    auto known = pluginIds_.find(object);
    if (known != pluginIds_.end())
        return known->second;
    uint32_t id = nextPluginId_++;
    browser_.RetainObject(object);
    pluginObjects_[id] = object;
    pluginIds_[object] = id;
    return id;
}

void PageObjects::Write(FrameWriter& frame, const NPVariant& value) {
    switch (value.type) {
    case NPVariantType_Null:
        frame.Null();
        break;
    case NPVariantType_Bool:
        frame.Bool(value.value.boolValue);
        break;
    case NPVariantType_Int32:
        frame.Int(value.value.intValue);
        break;
    case NPVariantType_Double:
        frame.Double(value.value.doubleValue);
        break;
    case NPVariantType_String:
        // The text goes by length, not up to a terminator; a null pointer becomes an empty text
        // whatever its length field says.
        frame.String(value.value.stringValue.UTF8Characters ? value.value.stringValue.UTF8Characters : "",
                     value.value.stringValue.UTF8Characters ? value.value.stringValue.UTF8Length : 0);
        break;
    case NPVariantType_Object: {
        NPObject* object = value.value.objectValue;
        // A page object goes back under its own id, so the page gets its own value and not a
        // wrapper around it. Any other object counts as the plug-in's and is registered.
        if (!object)
            frame.Null();
        else if (object->_class == &PageObjectClass)
            frame.Object(FrameValue::PageObject, static_cast<PageObject*>(object)->id);
        else
            frame.Object(FrameValue::PluginObject, IdOf(object));
        break;
    }
    default:
        frame.Void();
        break;
    }
}

// An object returned here carries a reference that the caller must release. A text points into
// storage, which must stay alive and unchanged as long as the variant is used.
NPVariant PageObjects::Read(const FrameValue& value, std::string& storage) {
    switch (value.tag) {
    case FrameValue::Null:
        return Null();
    case FrameValue::Bool:
        return Bool(value.boolValue);
    case FrameValue::Int:
        return Int(value.intValue);
    case FrameValue::Double:
        return Double(value.doubleValue);
    case FrameValue::String:
        storage = value.text;
        return String(storage.data(), static_cast<uint32_t>(storage.size()));
    case FrameValue::PageObject: {
        // While the plug-in holds the object for an id, the same pointer is given again, so the
        // plug-in can compare page objects by address.
        auto known = pageObjects_.find(value.id);
        if (known != pageObjects_.end())
            return Object(browser_.RetainObject(known->second));
        NPObject* object = browser_.CreateObject(nullptr, &PageObjectClass);
        auto* page = static_cast<PageObject*>(object);
        page->objects = this;
        page->id = value.id;
        // The new object's first reference goes to the caller, so nothing is retained for the map;
        // Deallocate takes the entry out again.
        pageObjects_[value.id] = object;
        return Object(object);
    }
    case FrameValue::PluginObject: {
        NPObject* object = PluginObject(value.id);
        // An id that is not registered, or was already given back, reads as Void.
        return object ? Object(browser_.RetainObject(object)) : Void();
    }
    case FrameValue::Void:
        break;
    }
    return Void();
}

bool PageObjects::ReadResult(const FrameValue& value, NPVariant* result) {
    std::string storage;
    NPVariant read = Read(value, storage);
    // A text from Read ends with the local storage, so it is moved to a block the plug-in can
    // free. The copy includes the terminator: "abc" takes 4 bytes while its length stays 3. If the
    // allocation fails, the result is left unwritten.
    if (read.type == NPVariantType_String) {
        auto* block = static_cast<char*>(browser_.MemAlloc(static_cast<uint32_t>(storage.size() + 1)));
        if (!block)
            return false;
        std::memcpy(block, storage.data(), storage.size() + 1);
        read.value.stringValue.UTF8Characters = block;
    }
    *result = read;
    return true;
}

NPObject* PageObjects::PluginObject(uint32_t id) const {
    auto known = pluginObjects_.find(id);
    return known == pluginObjects_.end() ? nullptr : known->second;
}

void PageObjects::ReleasePluginObjects() {
    std::map<uint32_t, NPObject*> held;
    // A release can run the plug-in's own deallocation code. Emptying both maps first means that
    // code finds no half-released entries and cannot disturb the loop.
    held.swap(pluginObjects_);
    pluginIds_.clear();
    for (auto& entry : held)
        browser_.ReleaseObject(entry.second);
}

std::vector<uint32_t> PageObjects::HeldPageObjects() const {
    std::vector<uint32_t> counts;
    for (auto& entry : pageObjects_)
        counts.push_back(browser_.ReferenceCount(entry.second));
    return counts;
}

PageArguments::PageArguments(Browser& browser, PageObjects& objects, FrameReader& frame) : browser_(browser) {
    std::vector<FrameValue> read;
    while (!frame.AtEnd())
        read.push_back(frame.Next());
    // Storage gets its full size before any Read, since the variants point into these strings and
    // growing the vector later could move them.
    storage_.resize(read.size());
    for (size_t i = 0; i < read.size(); ++i)
        values_.push_back(objects.Read(read[i], storage_[i]));
}

PageArguments::~PageArguments() {
    // Read gave a reference with each object, and this returns it; a plug-in that keeps an
    // argument needs a reference of its own. Texts go with storage_.
    for (NPVariant& value : values_)
        if (value.type == NPVariantType_Object)
            browser_.ReleaseObject(value.value.objectValue);
}

const NPVariant* PageArguments::Values() const { return values_.empty() ? nullptr : values_.data(); }

uint32_t PageArguments::Count() const { return static_cast<uint32_t>(values_.size()); }

}  // namespace host
