/*
 * Plays the browser for a plug-in: static C entries in a function table forward to the current
 * Browser, which tracks memory blocks and objects and counts misuse of them. Forward counts a call
 * and dispatches it to a virtual operation; an operation that calls into an object first checks
 * that it is alive, then marks it as running until the call returns. Blocks and objects belong to
 * one Browser, while identifiers sit in a process-wide table shared with HeldIdentifiers. A name
 * asked for by string stays for good; a name only held goes with its last holder. Browsers nest,
 * so they must be destroyed in reverse order of construction. None of this state is locked, so the
 * calls belong on one thread.
 */
#include "Browser.h"

#include "ConventionCheck.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace host {

namespace {

// The table's C entries carry no context argument, so this pointer is how they find their browser.
// It is null before the first Browser is constructed and after the outermost one is destroyed.
Browser* current = nullptr;

// An identifier: its whole name, and what keeps it.
struct Identifier {
    // Ends in a NUL, for the plug-in's C strings. It is written in the
    // holders' memory while the identifier is held, and in the C runtime's
    // heap once it is kept.
    std::string_view text;
    // Null exactly when the identifier is kept: Make and Keep set the two together, and FreeText
    // relies on this to choose between the holders' memory and delete[].
    NameMemory* memory = nullptr;
    // Handed out by GetStringIdentifier: a plug-in may keep it across browser
    // objects and NP_Initialize calls, so it lives as long as the process, as
    // in a browser.
    bool kept = false;
    // The HeldIdentifiers that hold it; an identifier not kept goes with the
    // last of them.
    unsigned holders = 0;
};

// Hashes the characters and not the pointer, so a temporary Identifier with the same text finds
// the stored one. The text of an identifier in the set must therefore never change in content,
// though its storage may move.
struct ByText {
    size_t operator()(const Identifier* identifier) const { return std::hash<std::string_view>()(identifier->text); }
};

struct SameText {
    bool operator()(const Identifier* a, const Identifier* b) const { return a->text == b->text; }
};

// Every identifier, found by its name and by its address in constant time.
// The names of the identifiers that are held and not kept are counted, for
// the limits of HeldIdentifiers.
class IdentifierTable {
public:
    // Totals over the identifiers that are not kept, each counted once however many holders it
    // has. The bytes leave out the ending NUL: "play" counts as 4 though it takes 5.
    struct Held {
        size_t names = 0;
        size_t bytes = 0;
    };

    IdentifierTable() = default;
    // The table owns its identifiers through raw pointers, so a copy would release the same ones
    // twice.
    IdentifierTable(const IdentifierTable&) = delete;
    IdentifierTable& operator=(const IdentifierTable&) = delete;

    Identifier* Find(std::string_view text) const {
        // The set is keyed by Identifier pointers, so a lookup needs an Identifier to compare
        // with. This one only borrows the caller's text and allocates nothing.
        Identifier probe;
        probe.text = text;
        auto found = byText_.find(&probe);
        return found == byText_.end() ? nullptr : *found;
    }

    // A new identifier, held, with its text in `memory`, or kept (null
    // memory); null when the memory has no room for it.
    Identifier* Make(std::string_view text, NameMemory* memory) {
        // Owns the identifier until both sets have it, so the early return and the exceptions
        // below do not leak it.
        std::unique_ptr<Identifier> made(new Identifier);
        // The two sources fail differently: the holders' memory answers null, which becomes a null
        // result, while new throws to the caller.
        char* copy = memory ? static_cast<char*>(memory->Allocate(text.size() + 1)) : new char[text.size() + 1];
        if (!copy)
            return nullptr;
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        made->text = std::string_view(copy, text.size());
        made->memory = memory;
        made->kept = !memory;
        try {
            addresses_.insert(made.get());
            byText_.insert(made.get());
        } catch (...) {
            // Undoes whichever insertion succeeded; erasing an address that was never inserted
            // does nothing. The text must be freed by hand, because the unique_ptr covers only the
            // Identifier.
            addresses_.erase(made.get());
            FreeText(*made);
            throw;
        }
        if (memory) {
            held_.names += 1;
            held_.bytes += text.size();
        }
        return made.release();
    }

    // Kept for the process's life: its text moves out of the holders'
    // memory, which may go before it.
    void Keep(Identifier& identifier) {
        if (identifier.kept)
            return;
        size_t size = identifier.text.size();
        // Allocated before anything changes, so an exception here leaves the identifier, its old
        // text and the totals as they were.
        char* copy = new char[size + 1];
        std::memcpy(copy, identifier.text.data(), size + 1);
        FreeText(identifier);
        // The new text has the same characters, so the hash stays valid and the identifier need
        // not be inserted again. Its address stays the same too, so holders and callers that have
        // it go on using it.
        identifier.text = std::string_view(copy, size);
        identifier.memory = nullptr;
        identifier.kept = true;
        // Held totals cover only names that are not kept. Release returns early for kept ones, so
        // this is the one place where the name leaves the totals.
        held_.names -= 1;
        held_.bytes -= size;
    }

    // One holder lets go; an identifier no one keeps or holds goes.
    void Release(Identifier& identifier) {
        // The count drops even for a kept identifier, which then stays in the table with no
        // holders.
        if (--identifier.holders > 0 || identifier.kept)
            return;
        held_.names -= 1;
        held_.bytes -= identifier.text.size();
        // Must come before FreeText, because finding the entry hashes and compares the text.
        byText_.erase(&identifier);
        addresses_.erase(&identifier);
        FreeText(identifier);
        delete &identifier;
    }

    Identifier* Of(NPIdentifier identifier) const {
        // Looks up the pointer's value without reading through it, so an address the table does
        // not hold gives null and is never dereferenced.
        auto found = addresses_.find(static_cast<Identifier*>(identifier));
        return found == addresses_.end() ? nullptr : *found;
    }

    const Held& HeldNames() const { return held_; }

private:
    static void FreeText(Identifier& identifier) {
        char* text = const_cast<char*>(identifier.text.data());
        if (identifier.memory)
            identifier.memory->Free(text);
        else
            delete[] text;
    }

    std::unordered_set<Identifier*, ByText, SameText> byText_;
    std::unordered_set<Identifier*> addresses_;
    Held held_;
};

// Never destroyed: the identifiers it keeps live as long as the process,
// after its other statics have gone.
IdentifierTable& Identifiers() {
    static IdentifierTable* table = new IdentifierTable;
    return *table;
}

// Finds or makes a kept identifier. A name that so far was only held is turned into a kept one at
// the same address, so both sides compare equal by pointer.
NPIdentifier IdentifierOf(std::string_view text) {
    IdentifierTable& table = Identifiers();
    Identifier* identifier = table.Find(text);
    if (identifier)
        table.Keep(*identifier);
    else
        identifier = table.Make(text, nullptr);
    return identifier;
}

// The pointer leads into the identifier itself and is good only while that lives. The characters
// behind it move when a held identifier becomes kept, so do not store their address.
const std::string_view* TextOf(NPIdentifier identifier) {
    Identifier* found = Identifiers().Of(identifier);
    return found ? &found->text : nullptr;
}

}  // namespace

// The entries of the function table. Each reaches the current browser and
// counts the call as the plug-in's; with no browser, or when an exception is
// thrown, it answers as a browser that has nothing to give.
struct TableEntries {
    template <typename Result, typename Call>
    static Result Forward(BrowserCall kind, Result neutral, Call call) {
        // The callers are C code, so an exception must stop here. The call is counted before it
        // runs, so one that throws still shows in CallCount.
        try {
            if (current) {
                current->Count(kind);
                return call(*current);
            }
        } catch (...) {
        }
        return neutral;
    }

    static void* MemAlloc(uint32_t size) {
        return Forward<void*>(BrowserCall::MemAlloc, nullptr,
                              [&](Browser& b) { return b.MemAlloc(size); });
    }

    static void MemFree(void* block) {
        // Forward has to return a value, so entries without a result pass a dummy 0 and drop the
        // answer.
        Forward(BrowserCall::MemFree, 0, [&](Browser& b) { b.MemFree(block); return 0; });
    }

    static NPIdentifier GetStringIdentifier(const NPUTF8* name) {
        return Forward<NPIdentifier>(BrowserCall::GetStringIdentifier, nullptr,
                                     [&](Browser& b) { return b.GetStringIdentifier(name); });
    }

    static void GetStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* identifiers) {
        Forward(BrowserCall::GetStringIdentifiers, 0, [&](Browser& b) {
            b.GetStringIdentifiers(names, count, identifiers);
            return 0;
        });
    }

    static bool IdentifierIsString(NPIdentifier identifier) {
        return Forward(BrowserCall::IdentifierIsString, false,
                       [&](Browser& b) { return b.IdentifierIsString(identifier); });
    }

    static NPUTF8* UTF8FromIdentifier(NPIdentifier identifier) {
        return Forward<NPUTF8*>(BrowserCall::UTF8FromIdentifier, nullptr,
                                [&](Browser& b) { return b.UTF8FromIdentifier(identifier); });
    }

    static NPObject* CreateObject(NPP npp, NPClass* objectClass) {
        return Forward<NPObject*>(BrowserCall::CreateObject, nullptr,
                                  [&](Browser& b) { return b.CreateObject(npp, objectClass); });
    }

    static NPObject* RetainObject(NPObject* object) {
        // The neutral answer is the object itself, the same as RetainObject gives for an object
        // that is not alive, so the plug-in gets its own pointer back in either case.
        return Forward(BrowserCall::RetainObject, object, [&](Browser& b) { return b.RetainObject(object); });
    }

    static void ReleaseObject(NPObject* object) {
        Forward(BrowserCall::ReleaseObject, 0, [&](Browser& b) { b.ReleaseObject(object); return 0; });
    }

    static bool Invoke(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* args,
                       uint32_t argCount, NPVariant* result) {
        return Forward(BrowserCall::Invoke, false,
                       [&](Browser& b) { return b.Invoke(npp, object, name, args, argCount, result); });
    }

    static bool InvokeDefault(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                              NPVariant* result) {
        return Forward(BrowserCall::InvokeDefault, false,
                       [&](Browser& b) { return b.InvokeDefault(npp, object, args, argCount, result); });
    }

    static bool GetProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result) {
        return Forward(BrowserCall::GetProperty, false,
                       [&](Browser& b) { return b.GetProperty(npp, object, name, result); });
    }

    static bool SetProperty(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* value) {
        return Forward(BrowserCall::SetProperty, false,
                       [&](Browser& b) { return b.SetProperty(npp, object, name, value); });
    }

    static bool RemoveProperty(NPP npp, NPObject* object, NPIdentifier name) {
        return Forward(BrowserCall::RemoveProperty, false,
                       [&](Browser& b) { return b.RemoveProperty(npp, object, name); });
    }

    static bool HasProperty(NPP npp, NPObject* object, NPIdentifier name) {
        return Forward(BrowserCall::HasProperty, false,
                       [&](Browser& b) { return b.HasProperty(npp, object, name); });
    }

    static bool HasMethod(NPP npp, NPObject* object, NPIdentifier name) {
        return Forward(BrowserCall::HasMethod, false,
                       [&](Browser& b) { return b.HasMethod(npp, object, name); });
    }

    static void ReleaseVariantValue(NPVariant* variant) {
        Forward(BrowserCall::ReleaseVariantValue, 0, [&](Browser& b) { b.ReleaseVariantValue(variant); return 0; });
    }

    static void SetException(NPObject* object, const NPUTF8* message) {
        Forward(BrowserCall::SetException, 0, [&](Browser& b) { b.SetException(object, message); return 0; });
    }

    static bool Enumerate(NPP npp, NPObject* object, NPIdentifier** identifiers, uint32_t* count) {
        return Forward(BrowserCall::Enumerate, false,
                       [&](Browser& b) { return b.Enumerate(npp, object, identifiers, count); });
    }

    static bool Construct(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                          NPVariant* result) {
        return Forward(BrowserCall::Construct, false,
                       [&](Browser& b) { return b.Construct(npp, object, args, argCount, result); });
    }
};

Browser::Browser() : previous_(current) {
    // Table functions that are not assigned below stay null, which tells the plug-in that this
    // browser does not offer them.
    std::memset(&table_, 0, sizeof table_);
    table_.size = sizeof table_;
    // The major version is in the high byte and the minor in the low one, so 0.27 is stored as 27.
    table_.version = (0 << 8) | 27;
    table_.memalloc = TableEntries::MemAlloc;
    table_.memfree = TableEntries::MemFree;
    table_.getstringidentifier = TableEntries::GetStringIdentifier;
    table_.getstringidentifiers = TableEntries::GetStringIdentifiers;
    table_.identifierisstring = TableEntries::IdentifierIsString;
    table_.utf8fromidentifier = TableEntries::UTF8FromIdentifier;
    table_.createobject = TableEntries::CreateObject;
    table_.retainobject = TableEntries::RetainObject;
    table_.releaseobject = TableEntries::ReleaseObject;
    table_.invoke = TableEntries::Invoke;
    table_.invokeDefault = TableEntries::InvokeDefault;
    table_.getproperty = TableEntries::GetProperty;
    table_.setproperty = TableEntries::SetProperty;
    table_.removeproperty = TableEntries::RemoveProperty;
    table_.hasproperty = TableEntries::HasProperty;
    table_.hasmethod = TableEntries::HasMethod;
    table_.releasevariantvalue = TableEntries::ReleaseVariantValue;
    table_.setexception = TableEntries::SetException;
    table_.enumerate = TableEntries::Enumerate;
    table_.construct = TableEntries::Construct;
    current = this;
}

Browser::~Browser() {
    // Leaked blocks are the plug-in's fault and already counted; objects that
    // are still alive may still be referenced by the plug-in and stay.
    for (auto& block : blocks_)
        std::free(block.first);
    // A browser that is no longer the current one leaves the pointer alone. previous_ is a plain
    // pointer, so the browser it names must still exist when this one goes.
    if (current == this)
        current = previous_;
}

Browser* Browser::Current() { return current; }

NPNetscapeFuncs* Browser::Functions() { return &table_; }

const void* Browser::TableBytes() const { return &table_; }

size_t Browser::TableSize() { return sizeof(NPNetscapeFuncs); }

void Browser::Count(BrowserCall call) { ++calls_[static_cast<size_t>(call)]; }

// The gate for operations on an object. Callers test it first in their conditions, so the count or
// class of an object that is not alive is never read, and one misuse adds one to the count.
bool Browser::CheckAlive(const NPObject* object) {
    if (IsAlive(object))
        return true;
    ++badObjectUses_;
    return false;
}

void* Browser::MemAlloc(uint32_t size) {
    // Comes before the countdown, so calls refused here do not use it up. With a countdown of 2
    // and this switch off, the next two calls give null and the third allocates.
    if (failAllMemAllocs_)
        return nullptr;
    if (failNextMemAllocs_ > 0) {
        --failNextMemAllocs_;
        return nullptr;
    }
    // A request for 0 bytes still gets a block of its own, since malloc(0) may answer null and
    // would look like a failure. The recorded size remains 0.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return nullptr;
    try {
        blocks_[block] = size;
    } catch (...) {
        // A block that cannot be recorded must not be handed out, because freeing it later would
        // count as a bad free.
        std::free(block);
        return nullptr;
    }
    return block;
}

void Browser::MemFree(void* block) {
    auto found = blocks_.find(block);
    if (found == blocks_.end()) {
        ++badFrees_;
        return;
    }
    blocks_.erase(found);
    std::free(block);
}

NPIdentifier Browser::GetStringIdentifier(const NPUTF8* name) {
    return name ? IdentifierOf(name) : nullptr;
}

void Browser::GetStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* identifiers) {
    if (!names || !identifiers)
        return;
    // A null name gives a null identifier in its own slot and the rest go on; a count of zero or
    // less writes nothing.
    for (int32_t i = 0; i < count; ++i)
        identifiers[i] = names[i] ? IdentifierOf(names[i]) : nullptr;
}

bool Browser::IdentifierIsString(NPIdentifier identifier) {
    return TextOf(identifier) != nullptr;
}

NPUTF8* Browser::UTF8FromIdentifier(NPIdentifier identifier) {
    const std::string_view* text = TextOf(identifier);
    if (!text)
        return nullptr;
    // The caller frees the copy with NPN_MemFree, so it is a tracked block.
    char* copy = static_cast<char*>(MemAlloc(static_cast<uint32_t>(text->size() + 1)));
    // The stored text has its NUL just past size(), so size() + 1 bytes include the end.
    // Allocation goes through MemAlloc, so the failure switches apply here as well.
    if (copy)
        std::memcpy(copy, text->data(), text->size() + 1);
    return copy;
}

NPObject* Browser::CreateObject(NPP npp, NPClass* objectClass) {
    if (!objectClass)
        return nullptr;
    NPObject* object = objectClass->allocate ? CallCdecl("allocate", objectClass->allocate, npp, objectClass)
                                             : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
    if (!object)
        return nullptr;
    // Set after allocate returns, replacing whatever the plug-in put there. The class must be in
    // place before the insertion, because Deallocate reads it when that fails. Until the insertion
    // the object is not alive, so retaining it inside allocate counts as a bad use.
    object->_class = objectClass;
    object->referenceCount = 1;
    try {
        objects_.insert(object);
    } catch (...) {
        Deallocate(object);
        return nullptr;
    }
    return object;
}

NPObject* Browser::RetainObject(NPObject* object) {
    if (CheckAlive(object))
        ++object->referenceCount;
    return object;
}

void Browser::ReleaseObject(NPObject* object) {
    // An object with 2 references drops to 1 and returns here; the next release reaches 0 and goes
    // on.
    if (!CheckAlive(object) || --object->referenceCount > 0)
        return;
    if (running_.count(object)) {
        ++freedWhileRunning_;
        // The plug-in's code is still running on this object, so its memory must last until the
        // outermost Running ends. From here IsAlive is false, so another release counts as a bad
        // use and does not take the count below zero.
        deallocateAfterCall_.insert(object);
        return;
    }
    Deallocate(object);
}

void Browser::Deallocate(NPObject* object) {
    // Removed before the plug-in's deallocate runs, so a use of the object from inside it is
    // counted as a bad use.
    objects_.erase(object);
    if (object->_class && object->_class->deallocate)
        CallCdecl("deallocate", object->_class->deallocate, object);
    else
        std::free(object);
}

bool Browser::Invoke(NPP, NPObject* object, NPIdentifier name, const NPVariant* args,
                     uint32_t argCount, NPVariant* result) {
    // A class without the handler makes the call fail without counting a fault. The same pattern
    // guards the other calls into an object below.
    if (!CheckAlive(object) || !object->_class->invoke)
        return false;
    // Destroyed only after the result of the call is computed, so an object that loses its last
    // reference during the call is deallocated after the handler has returned.
    Running running(*this, object);
    return CallCdecl("invoke", object->_class->invoke, object, name, args, argCount, result);
}

bool Browser::InvokeDefault(NPP, NPObject* object, const NPVariant* args, uint32_t argCount,
                            NPVariant* result) {
    if (!CheckAlive(object) || !object->_class->invokeDefault)
        return false;
    Running running(*this, object);
    return CallCdecl("invokeDefault", object->_class->invokeDefault, object, args, argCount, result);
}

bool Browser::GetProperty(NPP, NPObject* object, NPIdentifier name, NPVariant* result) {
    if (!CheckAlive(object) || !object->_class->getProperty)
        return false;
    Running running(*this, object);
    return CallCdecl("getProperty", object->_class->getProperty, object, name, result);
}

bool Browser::SetProperty(NPP, NPObject* object, NPIdentifier name, const NPVariant* value) {
    if (!CheckAlive(object) || !object->_class->setProperty)
        return false;
    Running running(*this, object);
    return CallCdecl("setProperty", object->_class->setProperty, object, name, value);
}

bool Browser::RemoveProperty(NPP, NPObject* object, NPIdentifier name) {
    if (!CheckAlive(object) || !object->_class->removeProperty)
        return false;
    Running running(*this, object);
    return CallCdecl("removeProperty", object->_class->removeProperty, object, name);
}

bool Browser::HasProperty(NPP, NPObject* object, NPIdentifier name) {
    if (!CheckAlive(object) || !object->_class->hasProperty)
        return false;
    Running running(*this, object);
    return CallCdecl("hasProperty", object->_class->hasProperty, object, name);
}

bool Browser::HasMethod(NPP, NPObject* object, NPIdentifier name) {
    if (!CheckAlive(object) || !object->_class->hasMethod)
        return false;
    Running running(*this, object);
    return CallCdecl("hasMethod", object->_class->hasMethod, object, name);
}

void Browser::ReleaseVariantValue(NPVariant* variant) {
    if (!variant)
        return;
    // A string's characters must be a block from MemAlloc, as MemFree counts anything else, null
    // included, as a bad free. An object loses one reference.
    if (variant->type == NPVariantType_String)
        MemFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
    else if (variant->type == NPVariantType_Object)
        ReleaseObject(variant->value.objectValue);
    // Left as Void, so releasing the same variant again frees nothing.
    std::memset(variant, 0, sizeof *variant);
    variant->type = NPVariantType_Void;
}

void Browser::SetException(NPObject*, const NPUTF8* message) {
    // Copied, because the plug-in's message need not outlive the call. Only the latest one is
    // kept, and the object is not recorded.
    lastException_ = message ? message : "";
}

bool Browser::Enumerate(NPP, NPObject* object, NPIdentifier** identifiers, uint32_t* count) {
    if (!CheckAlive(object) || !object->_class->enumerate)
        return false;
    Running running(*this, object);
    return CallCdecl("enumerate", object->_class->enumerate, object, identifiers, count);
}

bool Browser::Construct(NPP, NPObject* object, const NPVariant* args, uint32_t argCount,
                        NPVariant* result) {
    if (!CheckAlive(object) || !object->_class->construct)
        return false;
    Running running(*this, object);
    return CallCdecl("construct", object->_class->construct, object, args, argCount, result);
}

void Browser::FailNextMemAllocs(unsigned count) { failNextMemAllocs_ = count; }

void Browser::FailAllMemAllocs(bool fail) { failAllMemAllocs_ = fail; }

size_t Browser::LiveBlocks() const { return blocks_.size(); }

// Still counts an object that waits for its running call to end, although IsAlive already answers
// false for it.
size_t Browser::LiveObjects() const { return objects_.size(); }

bool Browser::IsAlive(const NPObject* object) const {
    // The casts only match the sets' key type; the object is not written, nor read, so a pointer
    // to freed memory can be asked about.
    return object && objects_.count(const_cast<NPObject*>(object)) &&
           !deallocateAfterCall_.count(const_cast<NPObject*>(object));
}

uint32_t Browser::ReferenceCount(const NPObject* object) const {
    return IsAlive(object) ? object->referenceCount : 0;
}

unsigned Browser::BadFrees() const { return badFrees_; }

unsigned Browser::BadObjectUses() const { return badObjectUses_; }

unsigned Browser::FreedWhileRunning() const { return freedWhileRunning_; }

unsigned Browser::Errors() const { return badFrees_ + badObjectUses_ + freedWhileRunning_; }

unsigned Browser::CallCount(BrowserCall call) const { return calls_[static_cast<size_t>(call)]; }

// Clears only the per-call counts; the fault counts behind Errors keep adding up for the browser's
// life.
void Browser::ResetCallCounts() { calls_.fill(0); }

const std::string& Browser::LastException() const { return lastException_; }

// The text ends in a NUL but may also hold one, and a C string reader stops at the first.
// IdentifierName gives the full length.
const char* Browser::IdentifierText(NPIdentifier identifier) {
    const std::string_view* text = TextOf(identifier);
    return text ? text->data() : nullptr;
}

NPIdentifier Browser::IdentifierOfName(const std::string& name) { return IdentifierOf(name); }

const std::string_view* Browser::IdentifierName(NPIdentifier identifier) { return TextOf(identifier); }

HeldIdentifiers::HeldIdentifiers(HoldLimits limits, NameMemory& memory) : limits_(limits), memory_(memory) {}

HeldIdentifiers::~HeldIdentifiers() {
    IdentifierTable& table = Identifiers();
    // A name that became kept after it was held is still in this set; Release lowers its holder
    // count and leaves it in the table.
    for (void* identifier : held_)
        table.Release(*static_cast<Identifier*>(identifier));
}

NPIdentifier HeldIdentifiers::Hold(const std::string& name) {
    IdentifierTable& table = Identifiers();
    Identifier* identifier = table.Find(name);
    // Asking again for a name already held here adds neither a holder nor bytes, so the
    // destructor's single release per name stays balanced. A kept name is returned without joining
    // the set.
    if (identifier && (identifier->kept || held_.count(identifier)))
        return identifier;
    // A limit may be reached but not passed: with 8 of 10 bytes held, a name of 2 bytes fits and
    // one of 3 is refused.
    if (held_.size() >= limits_.names || bytes_ + name.size() > limits_.bytes)
        return nullptr;
    if (!identifier) {
        // Checked only for a name new to the table, since one that another holder has is already
        // in the totals.
        const IdentifierTable::Held& all = table.HeldNames();
        if (all.names >= limits_.allNames || all.bytes + name.size() > limits_.allBytes)
            return nullptr;
        // The text lies in the memory of the holder that first named it, yet a later holder may be
        // the last to let go. That is why holders need a memory that outlives them all.
        identifier = table.Make(name, &memory_);
        if (!identifier)
            return nullptr;
    }
    // Counted before the insertion, so that Release can undo it if the insertion throws: a new
    // identifier goes from 1 to 0 and is removed, while a shared one keeps its other holders.
    ++identifier->holders;
    try {
        held_.insert(identifier);
    } catch (...) {
        table.Release(*identifier);
        throw;
    }
    bytes_ += name.size();
    return identifier;
}

size_t HeldIdentifiers::Count() const { return held_.size(); }

size_t HeldIdentifiers::Bytes() const { return bytes_; }

Browser::Running::Running(Browser& browser, NPObject* object) : browser_(browser), object_(object) {
    // Counts nested calls on the same object: if invoke leads back to hasMethod on it, the count
    // goes 1, 2, 1, 0. No reference is taken, so the mark itself does not hide a last release.
    ++browser_.running_[object_];
}

Browser::Running::~Running() {
    auto found = browser_.running_.find(object_);
    // An inner call is ending and an outer one still uses the object, so any waiting deallocation
    // is left to the outer one.
    if (--found->second > 0)
        return;
    browser_.running_.erase(found);
    // The erase answers 1 only when the last reference was dropped during the call, so an object
    // that still has references is left alone. The running entry is gone by now, so deallocate
    // runs with the object no longer marked.
    if (browser_.deallocateAfterCall_.erase(object_))
        browser_.Deallocate(object_);
}

}  // namespace host
