// The host's own fault detectors: if they missed a double free, a release of
// a dead object or a read past a table, the DLL-level tests would pass over
// the same faults in the plug-in.
#include "Browser.h"
#include "ConventionCheck.h"
#include "GuardedTable.h"
#include "PageFunction.h"
#include "Variants.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <cstdlib>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace dlltests {
namespace {

using namespace host;

// Callees that break the convention in known ways, written below the
// compiler so that it cannot mend them.
extern "C" int ChangesEbxAndEbp();
// Returns ESP as it is on entry, when it points at the return address; the caller's stack just
// before the call instruction was therefore 4 bytes higher.
extern "C" uint32_t StackAtEntry();
// The labels carry a leading underscore because 32-bit Windows gives cdecl C names one; without it
// the extern "C" declarations above would not link. The first routine overwrites EBX and EBP and
// returns 0 without restoring them.
asm(".text\n"
    ".globl _ChangesEbxAndEbp\n"
    "_ChangesEbxAndEbp:\n"
    "    movl $1, %ebx\n"
    "    movl $2, %ebp\n"
    "    xorl %eax, %eax\n"
    "    ret\n"
    ".globl _StackAtEntry\n"
    "_StackAtEntry:\n"
    "    movl %esp, %eax\n"
    "    ret\n");

// Under stdcall the callee removes its own arguments, here two ints or 8 bytes, whereas Adds is
// cdecl and leaves them to the caller.
int __stdcall PopsItsArguments(int a, int b) { return a + b; }

int Adds(int a, int b) { return a + b; }

// Makes a checked call from code that itself runs under a checked call; the nesting test below
// calls it from its callee.
ThunkCall Nested(int a, int b) { return convention::Through<int>(reinterpret_cast<const void*>(Adds), a, b); }

TEST(HostConventionCheck, NamesWhatACalleeTookOrChanged) {
    ThunkCall kept = convention::Through<int>(reinterpret_cast<const void*>(Adds), 2, 3);
    EXPECT_EQ(kept.eax, 5u);
    // An empty text means no fault. The last argument is the number of bytes the callee must pop,
    // so the same record can be right for one function and wrong for another, as `popped` is
    // below.
    EXPECT_EQ(ConventionFault("invoke", kept, 0), "");

    ThunkCall popped = convention::Through<int>(reinterpret_cast<const void*>(PopsItsArguments), 2, 3);
    EXPECT_EQ(popped.eax, 5u);
    EXPECT_EQ(ConventionFault("enumerate", popped, 0),
              "enumerate popped 8 bytes of the caller's arguments; it must pop none");
    EXPECT_EQ(ConventionFault("NP_Initialize", popped, 8), "");
    EXPECT_EQ(ConventionFault("NP_Initialize", kept, 8),
              "NP_Initialize popped none of the caller's arguments; it must pop its 8 bytes");

    ThunkCall changed = convention::Through<int>(reinterpret_cast<const void*>(ChangesEbxAndEbp));
    EXPECT_EQ(changed.changed, KeptEbx | KeptEbp);
    EXPECT_EQ(ConventionFault("invoke", changed, 0), "invoke changed EBX and EBP, which it must keep");
}

TEST(HostConventionCheck, CallsWithTheStackAlignedToFourBytesOnly) {
    // Each argument pushes 4 bytes, which would shift the alignment from round to round. The
    // expected remainder of 4 in all three shows that the call evens this out and never offers a
    // 16-byte aligned stack.
    for (int arguments = 0; arguments < 3; ++arguments) {
        ThunkCall call = arguments == 0 ? convention::Through<uint32_t>(reinterpret_cast<const void*>(StackAtEntry))
                         : arguments == 1
                             ? convention::Through<uint32_t>(reinterpret_cast<const void*>(StackAtEntry), 1)
                             : convention::Through<uint32_t>(reinterpret_cast<const void*>(StackAtEntry), 1, 2);
        EXPECT_EQ((call.eax + 4) % 16, 4u) << "the stack at the call, with " << arguments << " arguments";
    }
}

TEST(HostConventionCheck, ACallNestedInTheCalleeIsCheckedOnItsOwn) {
    // The unary plus turns the captureless lambda into a plain function pointer, which the cast
    // needs. The inner record travels by pointer because a result has to fit in EAX. If both calls
    // kept their state in one place, the inner one would spoil the outer one's record.
    ThunkCall outer = convention::Through<ThunkCall*>(reinterpret_cast<const void*>(+[](ThunkCall* inner) {
        *inner = Nested(4, 5);
        return inner;
    }), new ThunkCall());
    ThunkCall* inner = convention::ResultOf<ThunkCall*>(outer.eax);
    EXPECT_EQ(ConventionFault("outer", outer, 0), "");
    EXPECT_EQ(inner->eax, 9u);
    EXPECT_EQ(ConventionFault("inner", *inner, 0), "");
    delete inner;
}

TEST(HostBrowser, CountsWrongFreesWithoutCrashing) {
    Browser browser;
    NPNetscapeFuncs* table = browser.Functions();
    void* block = table->memalloc(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(browser.LiveBlocks(), 1u);
    table->memfree(block);
    EXPECT_EQ(browser.LiveBlocks(), 0u);
    table->memfree(block);
    int local = 0;
    table->memfree(&local);
    table->memfree(nullptr);
    // The second free of the same block, the address of a local and the null pointer each count,
    // so in this host freeing null is a fault as well.
    EXPECT_EQ(browser.BadFrees(), 3u);
    EXPECT_EQ(browser.CallCount(BrowserCall::MemAlloc), 1u);
    EXPECT_EQ(browser.CallCount(BrowserCall::MemFree), 4u);
}

TEST(HostBrowser, FailsMemAllocOnRequest) {
    Browser browser;
    NPNetscapeFuncs* table = browser.Functions();
    // The countdown covers exactly the next two requests and then ends by itself, unlike
    // FailAllMemAllocs, which keeps failing them.
    browser.FailNextMemAllocs(2);
    EXPECT_EQ(table->memalloc(4), nullptr);
    EXPECT_EQ(table->memalloc(4), nullptr);
    void* block = table->memalloc(4);
    EXPECT_NE(block, nullptr);
    table->memfree(block);
    browser.FailAllMemAllocs(true);
    EXPECT_EQ(table->memalloc(4), nullptr);
    EXPECT_EQ(table->memalloc(4), nullptr);
    EXPECT_EQ(browser.LiveBlocks(), 0u);
}

TEST(HostBrowser, KeepsRealReferenceCountsAndCountsUsesOfDeadObjects) {
    Browser browser;
    NPNetscapeFuncs* table = browser.Functions();
    // With no allocate or deallocate function in the class, the browser has to create and free the
    // object itself.
    NPClass plain = {NP_CLASS_STRUCT_VERSION, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    NPObject* object = table->createobject(nullptr, &plain);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->_class, &plain);
    EXPECT_EQ(object->referenceCount, 1u);
    EXPECT_EQ(table->retainobject(object), object);
    EXPECT_EQ(browser.ReferenceCount(object), 2u);
    table->releaseobject(object);
    table->releaseobject(object);
    EXPECT_FALSE(browser.IsAlive(object));
    EXPECT_EQ(browser.LiveObjects(), 0u);
    // The object is already dead here. Just its address is handed over, and the browser must
    // recognise it and count the use without touching the memory.
    table->releaseobject(object);
    table->retainobject(object);
    EXPECT_EQ(browser.BadObjectUses(), 2u);
}

TEST(HostBrowser, HandsOutOneIdentifierPerStringForTheWholeProcess) {
    NPIdentifier first;
    {
        Browser browser;
        // The identifier outlives the browser that issued it, so code that keeps identifiers
        // across browsers in one process still holds valid ones. Lookup is case-sensitive, as the
        // "moveaxes" check shows.
        first = browser.Functions()->getstringidentifier("MoveAxes");
    }
    Browser browser;
    NPNetscapeFuncs* table = browser.Functions();
    EXPECT_EQ(table->getstringidentifier("MoveAxes"), first);
    EXPECT_NE(table->getstringidentifier("moveaxes"), first);
    EXPECT_TRUE(table->identifierisstring(first));
    EXPECT_STREQ(Browser::IdentifierText(first), "MoveAxes");
    NPUTF8* text = table->utf8fromidentifier(first);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "MoveAxes");
    EXPECT_EQ(browser.LiveBlocks(), 1u) << "the caller frees the copy";
    table->memfree(text);
    EXPECT_EQ(browser.Errors(), 0u);
}

// A page's names: the plug-in's own are the identifiers it was given, and
// any other goes with the last page that named it, its text given back.
const HoldLimits Roomy = {100, 100000, 1000, 1000000};

class CountedMemory : public NameMemory {
public:
    ~CountedMemory() override {
        for (void* block : blocks_)
            std::free(block);
    }
    void* Allocate(size_t bytes) override {
        if (full)
            return nullptr;
        void* block = std::malloc(bytes);
        blocks_.insert(block);
        return block;
    }
    void Free(void* block) override {
        if (!blocks_.erase(block))
            ++badFrees;
        std::free(block);
    }
    size_t Live() const { return blocks_.size(); }

    bool full = false;
    unsigned badFrees = 0;

private:
    std::set<void*> blocks_;
};

TEST(HostHeldIdentifiers, ANameThePluginWasGivenIsItsIdentifierAndOutlivesThePage) {
    Browser browser;
    NPIdentifier plugins = browser.Functions()->getstringidentifier("HeldTest.Kept");
    {
        CountedMemory memory;
        HeldIdentifiers page(Roomy, memory);
        EXPECT_EQ(page.Hold("HeldTest.Kept"), plugins);
        EXPECT_EQ(page.Count(), 0u) << "a kept identifier costs the page nothing";
        EXPECT_EQ(memory.Live(), 0u);
    }
    EXPECT_STREQ(Browser::IdentifierText(plugins), "HeldTest.Kept");
    EXPECT_EQ(browser.Functions()->getstringidentifier("HeldTest.Kept"), plugins);
}

TEST(HostHeldIdentifiers, ANameNoPluginWasGivenGoesWithTheLastPageThatNamedIt) {
    Browser browser;
    NPNetscapeFuncs* table = browser.Functions();
    CountedMemory memory;
    std::unique_ptr<HeldIdentifiers> first(new HeldIdentifiers(Roomy, memory));
    std::unique_ptr<HeldIdentifiers> second(new HeldIdentifiers(Roomy, memory));
    std::string withNul("HeldTest.Page\0tail", 18);
    NPIdentifier named = first->Hold("HeldTest.Page");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(first->Hold("HeldTest.Page"), named) << "named again, held once";
    EXPECT_EQ(first->Count(), 1u);
    EXPECT_EQ(first->Bytes(), 13u);
    EXPECT_EQ(second->Hold("HeldTest.Page"), named) << "one identifier for one name, whoever holds it";
    NPIdentifier other = first->Hold(withNul);
    EXPECT_NE(other, named);
    ASSERT_NE(Browser::IdentifierName(other), nullptr);
    EXPECT_EQ(*Browser::IdentifierName(other), withNul);
    EXPECT_TRUE(table->identifierisstring(named));
    NPUTF8* text = table->utf8fromidentifier(named);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "HeldTest.Page");
    table->memfree(text);

    first.reset();
    EXPECT_STREQ(Browser::IdentifierText(named), "HeldTest.Page") << "the second page still holds it";
    EXPECT_EQ(Browser::IdentifierText(other), nullptr);
    second.reset();
    EXPECT_EQ(Browser::IdentifierText(named), nullptr);
    EXPECT_FALSE(table->identifierisstring(named));
    EXPECT_EQ(table->utf8fromidentifier(named), nullptr);
    EXPECT_EQ(memory.Live(), 0u);
    EXPECT_EQ(memory.badFrees, 0u);
    EXPECT_EQ(browser.Errors(), 0u);
}

TEST(HostHeldIdentifiers, ANamePageHeldThatThePluginThenAsksForIsKept) {
    Browser browser;
    NPIdentifier named;
    CountedMemory memory;
    {
        HeldIdentifiers page(Roomy, memory);
        named = page.Hold("HeldTest.ThenAsked");
        EXPECT_EQ(browser.Functions()->getstringidentifier("HeldTest.ThenAsked"), named);
        EXPECT_EQ(memory.Live(), 0u) << "a kept name's text is not the page's memory's";
        EXPECT_STREQ(Browser::IdentifierText(named), "HeldTest.ThenAsked");
    }
    EXPECT_STREQ(Browser::IdentifierText(named), "HeldTest.ThenAsked");
    EXPECT_EQ(memory.badFrees, 0u);
}

TEST(HostHeldIdentifiers, RefusesNamesBeyondItsOwnLimitsAndAllHoldersTogether) {
    struct Case {
        const char* what;
        HoldLimits limits;
        std::vector<std::string> othersHold;  // by another page first, with room enough
        std::vector<std::string> names;
        const char* held;  // a letter a name: h held, r refused
        bool full;         // the memory has no room
    };
    Browser browser;
    browser.GetStringIdentifier("~kept");
    const Case cases[] = {
        {"its own count", {2, 1000, 1000, 100000}, {}, {"~a", "~b", "~c", "~a"}, "hhrh", false},
        {"its own bytes", {10, 5, 1000, 100000}, {}, {"~ab", "~c", "~d", "~c"}, "hhrh", false},
        {"a kept name costs nothing", {1, 2, 1000, 100000}, {}, {"~a", "~kept", "~b"}, "hhr", false},
        {"all pages' count", {10, 1000, 3, 100000}, {"~a", "~b"}, {"~c", "~d", "~a"}, "hrh", false},
        {"all pages' bytes", {10, 1000, 1000, 6}, {"~ab"}, {"~cd", "~e", "~ab"}, "hrh", false},
        {"no room in the memory", Roomy, {"~a"}, {"~b", "~kept", "~a"}, "rhh", true},
    };
    for (const Case& c : cases) {
        CountedMemory memory;
        HeldIdentifiers others(Roomy, memory);
        for (const std::string& name : c.othersHold)
            ASSERT_NE(others.Hold(name), nullptr) << c.what;
        memory.full = c.full;
        HeldIdentifiers page(c.limits, memory);
        std::string held;
        for (const std::string& name : c.names)
            held += page.Hold(name) ? 'h' : 'r';
        EXPECT_EQ(held, c.held) << c.what;
    }
}

TEST(HostBrowser, CountsOnlyTheCallsThatComeThroughTheTable) {
    Browser browser;
    // Calls the browser's methods directly and not through the function table, so blocks that a
    // test allocates itself do not disturb the call counts it expects of the plug-in.
    void* block = browser.MemAlloc(8);
    browser.MemFree(block);
    EXPECT_EQ(browser.CallCount(BrowserCall::MemAlloc), 0u);
    EXPECT_EQ(browser.CallCount(BrowserCall::MemFree), 0u);
}

TEST(HostPageFunction, StringResultLeaksUnlessGivenBack) {
    Browser browser;
    NPNetscapeFuncs* table = browser.Functions();
    PageFunction callback(browser);
    callback.Returns(String("answer"));
    NPVariant args[] = {Int(-1), String("1:2:5")};
    NPVariant result = Void();
    ASSERT_TRUE(table->invokeDefault(nullptr, callback.Object(), args, 2, &result));
    ASSERT_EQ(callback.CallCount(), 1u);
    EXPECT_TRUE(callback.LastCall().arguments[0].IsInt(-1));
    EXPECT_TRUE(callback.LastCall().arguments[1].IsString("1:2:5"));
    EXPECT_TRUE(CopyOf(result).IsString("answer"));
    // Just the returned text is a live block; the string passed in as an argument adds none.
    EXPECT_EQ(browser.LiveBlocks(), 1u);
    table->releasevariantvalue(&result);
    // Releasing also resets the type to Void, so the variant no longer refers to the freed block.
    EXPECT_EQ(result.type, NPVariantType_Void);
    EXPECT_EQ(browser.LiveBlocks(), 0u);
}

TEST(HostPageFunction, LastReferenceDroppedWhileRunningIsAFaultAndWaitsForTheCall) {
    Browser browser;
    NPNetscapeFuncs* table = browser.Functions();
    PageFunction callback(browser);
    bool aliveAfterDrop = false;
    callback.OnCall([&](PageFunction& self) {
        // Drops the sole reference from inside the call. The host records the fault but puts off
        // the deallocation until the call returns, so a test can report it instead of crashing.
        self.ReleasePageReference();
        aliveAfterDrop = self.Object() != nullptr;
    });
    NPVariant result = Void();
    EXPECT_TRUE(table->invokeDefault(nullptr, callback.Object(), nullptr, 0, &result));
    EXPECT_TRUE(aliveAfterDrop) << "not deallocated under its own feet";
    EXPECT_EQ(browser.FreedWhileRunning(), 1u);
    EXPECT_FALSE(callback.IsAlive());
    EXPECT_EQ(browser.LiveObjects(), 0u);
}

TEST(HostPageFunction, ThrowsAsAFailedCallAndKeepsExceptionsInside) {
    Browser browser;
    NPNetscapeFuncs* table = browser.Functions();
    PageFunction callback(browser);
    callback.Throws();
    NPVariant result = Void();
    EXPECT_FALSE(table->invokeDefault(nullptr, callback.Object(), nullptr, 0, &result));
    callback.Returns(Int(1));
    // The function table is a C interface, so the exception must be caught before it leaves the
    // callback and turned into a failed call. Both failed calls still count as calls.
    callback.OnCall([](PageFunction&) { throw std::runtime_error("page error"); });
    EXPECT_FALSE(table->invokeDefault(nullptr, callback.Object(), nullptr, 0, &result));
    EXPECT_EQ(callback.CallCount(), 2u);
}

TEST(HostGuardedTable, EndsAtAnInaccessiblePage) {
    Browser browser;
    for (uint16_t size : {159, 160, 211}) {
        GuardedTable guarded(browser, size);
        ASSERT_NE(guarded.Table(), nullptr);
        EXPECT_EQ(guarded.Table()->size, size);
        // Starts at byte 2 because the leading 16-bit size field holds this table's own size and
        // may differ from the browser's; the rest must be an exact copy up to `size`.
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(guarded.Table()) + 2,
                              static_cast<const char*>(browser.TableBytes()) + 2, size - 2),
                  0);
        MEMORY_BASIC_INFORMATION past;
        // Queries the first byte after the table. It lies in the inaccessible page only if the
        // table ends exactly at the page boundary, which is what makes a read of even one byte too
        // many fault, for the odd sizes too.
        ASSERT_NE(VirtualQuery(reinterpret_cast<const char*>(guarded.Table()) + size, &past, sizeof past), 0u);
        EXPECT_EQ(past.Protect, static_cast<DWORD>(PAGE_NOACCESS));
    }
}

}  // namespace
}  // namespace dlltests
