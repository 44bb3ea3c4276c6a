// The browser side of the plug-in interface: the function table a plug-in
// receives in NP_Initialize, with real reference counts, interned identifiers
// and tracked memory blocks, so that a leak, a double release or a wrong free
// shows in the counts instead of passing unnoticed.
//
// Browser functions are plain C callbacks, so one Browser per process is the
// current one at a time (the most recently constructed); the table's entries
// forward to its virtual operations. No C++ exception leaves a callback.
#ifndef MORVANE_HOST_BROWSER_H
#define MORVANE_HOST_BROWSER_H

#include "BrowserAbi.h"

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

namespace host {

enum class BrowserCall {
    MemAlloc,
    MemFree,
    GetStringIdentifier,
    GetStringIdentifiers,
    IdentifierIsString,
    UTF8FromIdentifier,
    CreateObject,
    RetainObject,
    ReleaseObject,
    Invoke,
    InvokeDefault,
    GetProperty,
    SetProperty,
    RemoveProperty,
    HasProperty,
    HasMethod,
    ReleaseVariantValue,
    SetException,
    Enumerate,
    Construct,
    Kinds
};

class Browser {
public:
    Browser();
    virtual ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // The browser the function table's entries reach, or null.
    static Browser* Current();

    // The complete table, version 0.27, size as declared. Its bytes may be
    // copied to build a shorter table (see GuardedTable).
    NPNetscapeFuncs* Functions();
    const void* TableBytes() const;
    static size_t TableSize();

    // The browser functions.
    virtual void* MemAlloc(uint32_t size);
    virtual void MemFree(void* block);
    virtual NPIdentifier GetStringIdentifier(const NPUTF8* name);
    virtual void GetStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* identifiers);
    virtual bool IdentifierIsString(NPIdentifier identifier);
    virtual NPUTF8* UTF8FromIdentifier(NPIdentifier identifier);
    virtual NPObject* CreateObject(NPP npp, NPClass* objectClass);
    virtual NPObject* RetainObject(NPObject* object);
    virtual void ReleaseObject(NPObject* object);
    virtual bool Invoke(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* args,
                        uint32_t argCount, NPVariant* result);
    virtual bool InvokeDefault(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                               NPVariant* result);
    virtual bool GetProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result);
    virtual bool SetProperty(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* value);
    virtual bool RemoveProperty(NPP npp, NPObject* object, NPIdentifier name);
    virtual bool HasProperty(NPP npp, NPObject* object, NPIdentifier name);
    virtual bool HasMethod(NPP npp, NPObject* object, NPIdentifier name);
    virtual void ReleaseVariantValue(NPVariant* variant);
    virtual void SetException(NPObject* object, const NPUTF8* message);
    virtual bool Enumerate(NPP npp, NPObject* object, NPIdentifier** identifiers, uint32_t* count);
    virtual bool Construct(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                           NPVariant* result);

    // Makes MemAlloc answer null: for the next count calls, or for every call
    // until switched off again.
    void FailNextMemAllocs(unsigned count);
    void FailAllMemAllocs(bool fail);

    // Blocks from MemAlloc (and UTF8FromIdentifier) not yet freed.
    size_t LiveBlocks() const;
    // Objects made by CreateObject and not yet deallocated.
    size_t LiveObjects() const;
    bool IsAlive(const NPObject* object) const;
    uint32_t ReferenceCount(const NPObject* object) const;  // 0 when not alive

    // Faults of the plug-in, each counted and otherwise ignored:
    unsigned BadFrees() const;         // MemFree of null, an unknown or an already freed block
    unsigned BadObjectUses() const;    // retain, release or call of an object that is not alive
    unsigned FreedWhileRunning() const;  // last reference dropped while the object was being called
    unsigned Errors() const;           // all of the above

    // Calls that the plug-in made through the table; the host's own calls of
    // the operations above are not counted.
    unsigned CallCount(BrowserCall call) const;
    void ResetCallCounts();
    const std::string& LastException() const;

    // The text behind an identifier this browser handed out, or null.
    static const char* IdentifierText(NPIdentifier identifier);
    // The identifier of a member name as the page's script has it, every
    // byte of it: a name that holds NUL is another name than the text before
    // its NUL, which is all a plug-in's own C strings can name. It is kept
    // for the process's life, as GetStringIdentifier's are.
    static NPIdentifier IdentifierOfName(const std::string& name);
    // The whole name behind an identifier this browser handed out, or null.
    static const std::string_view* IdentifierName(NPIdentifier identifier);

    // Marks an object as being called for the length of a scope, as the
    // script engine does around each call into an object: its last reference
    // dropped meanwhile is a fault, and the object is deallocated only when
    // the outermost call returns.
    class Running {
    public:
        Running(Browser& browser, NPObject* object);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Browser& browser_;
        NPObject* object_;
    };

private:
    friend struct TableEntries;
    void Count(BrowserCall call);
    bool CheckAlive(const NPObject* object);
    void Deallocate(NPObject* object);

    NPNetscapeFuncs table_;
    std::map<void*, uint32_t> blocks_;
    std::set<NPObject*> objects_;
    std::map<NPObject*, unsigned> running_;
    std::set<NPObject*> deallocateAfterCall_;
    unsigned failNextMemAllocs_ = 0;
    bool failAllMemAllocs_ = false;
    unsigned badFrees_ = 0;
    unsigned badObjectUses_ = 0;
    unsigned freedWhileRunning_ = 0;
    std::array<unsigned, static_cast<size_t>(BrowserCall::Kinds)> calls_{};
    std::string lastException_;
    Browser* previous_;
};

// Bounds on the names that HeldIdentifiers hold: of one holder, and of all
// of them together.
struct HoldLimits {
    size_t names;
    size_t bytes;
    size_t allNames;
    size_t allBytes;
};

// Where the names that HeldIdentifiers hold are written: memory that goes
// back to the system as the names go, which the C runtime's heap does not do
// everywhere (Wine's keeps most of what it once had). The holders alive
// together share one, which outlives them.
class NameMemory {
public:
    virtual ~NameMemory() = default;
    // Null when there is no room.
    virtual void* Allocate(size_t bytes) = 0;
    virtual void Free(void* block) = 0;
};

// The member names one page named, each an identifier for as long as the
// page holds it. A name the plug-in or the host was given by
// GetStringIdentifier is that very identifier, which lives as long as the
// process; any other is held by the holders that named it and goes with the
// last of them, so that what a page names goes with the page. A plug-in that
// was handed such an identifier in a call must not keep it past the page.
class HeldIdentifiers {
public:
    HeldIdentifiers(HoldLimits limits, NameMemory& memory);
    virtual ~HeldIdentifiers();
    HeldIdentifiers(const HeldIdentifiers&) = delete;
    HeldIdentifiers& operator=(const HeldIdentifiers&) = delete;

    // The identifier of the name, every byte of it; null when holding it
    // would pass the limits (an identifier that is kept costs nothing), or
    // when the memory has no room.
    NPIdentifier Hold(const std::string& name);
    size_t Count() const;
    size_t Bytes() const;

private:
    HoldLimits limits_;
    NameMemory& memory_;
    std::unordered_set<void*> held_;
    size_t bytes_ = 0;
};

}  // namespace host

#endif
