// The exported entry points and the NPP functions, called as the browser
// calls them.
#include <cstdlib>
#include <cstring>
#include <new>

#include "PluginHarness.h"
#include "entry/BrowserFunctions.h"
#include "entry/EntryPoints.h"
#include "script/MemberTable.h"

// Lets a test make the next allocation of the plug-in's own objects fail.
static int failingAllocation = -1;
// Replaces the allocator of the whole test program, the tests' own allocations included. The
// counter says how many allocations still succeed before one fails: 0 fails the next one, 1 lets
// one through first, and a negative value turns it off. The failing call takes the counter from 0
// to -1, so it fails once and disarms itself.
void* operator new(size_t size) {
    if (failingAllocation >= 0 && failingAllocation-- == 0) throw std::bad_alloc();
    // malloc(0) may return null, which would look like a failure here, whereas operator new must
    // return a valid pointer even for size 0. One byte is asked for instead.
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
// The blocks come from malloc, so both forms of delete have to be replaced with free as well; the
// compiler may call the sized one.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
// The nothrow forms go through the plain ones, as the standard library's do;
// a sanitizer's runtime would otherwise supply its own.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    // An allocation failed through the counter arrives here as an exception and leaves as null, so
    // failingAllocation works for nothrow allocations too.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }

namespace {

class EntryPoints : public PluginHarness {};

TEST_F(EntryPoints, PluginTableIsFilledWhenLargeEnough) {
    NPPluginFuncs table;
    // The fill pattern makes a write visible: after the refusal, version must still read 0xabab.
    // The size of 59 is one byte short of the 60 accepted below.
    std::memset(&table, 0xab, sizeof table);
    table.size = 59;
    EXPECT_EQ(NPERR_INVALID_FUNCTABLE_ERROR, NP_GetEntryPoints(&table));
    EXPECT_EQ(0xabab, table.version);
    EXPECT_EQ(NPERR_INVALID_FUNCTABLE_ERROR, NP_GetEntryPoints(nullptr));

    table.size = 60;
    EXPECT_EQ(NPERR_NO_ERROR, NP_GetEntryPoints(&table));
    EXPECT_EQ(60, table.size);
    EXPECT_EQ(27, table.version);
    EXPECT_EQ(nullptr, table.javaClass);
    EXPECT_NE(nullptr, table.newp);
    EXPECT_NE(nullptr, table.setvalue);
    EXPECT_EQ(NPERR_NO_ERROR, NP_Shutdown());
}

TEST_F(EntryPoints, BrowserTableIsCheckedAndTakenUpToItsSize) {
    ::NPNetscapeFuncs offered = *reinterpret_cast<::NPNetscapeFuncs*>(browser.Functions());
    // These made-up addresses are only compared, never called. They make the fields non-null, so a
    // null in browserFuncs later shows that a field was left out and not that the browser had
    // none.
    offered.getJavaEnv = offered.getJavaPeer = offered.pushpopupsenabledstate = reinterpret_cast<void*>(0x1234);
    offered.convertpoint = offered.pluginthreadasynccall = offered.construct = reinterpret_cast<void*>(0x5678);

    EXPECT_EQ(NPERR_INVALID_FUNCTABLE_ERROR, NP_Initialize(nullptr));
    // The high byte is the major version. Both values have a 1 there and are refused, while
    // 0x00ff, used further down, has a high byte of 0 and is accepted whatever its minor version.
    for (uint16_t version : {0x0100, 0x011b}) {
        ::NPNetscapeFuncs table = offered;
        table.version = version;
        // Cleared before each call, so that a null afterwards proves the refusal came before any
        // identifier was asked for. The check of the short table below relies on the same cleared
        // entries.
        for (MemberEntry& entry : MemberTable) entry.identifier = nullptr;
        EXPECT_EQ(NPERR_INCOMPATIBLE_VERSION_ERROR, NP_Initialize(&table));
        EXPECT_EQ(nullptr, MemberTable[0].identifier) << "refused table resolved identifiers";
    }
    ::NPNetscapeFuncs tooShort = offered;
    tooShort.size = 159;
    EXPECT_EQ(NPERR_INVALID_FUNCTABLE_ERROR, NP_Initialize(&tooShort));
    EXPECT_EQ(nullptr, MemberTable[0].identifier);

    const struct {
        uint16_t size;
        bool hasAsyncCall, hasConvertPoint;
    } sizes[] = {{160, false, false}, {179, false, false}, {180, true, false}, {211, true, false}, {212, true, true}};
    for (const auto& s : sizes) {
        ::NPNetscapeFuncs table = offered;
        table.size = s.size;
        table.version = 0x00ff;
        ASSERT_EQ(NPERR_NO_ERROR, NP_Initialize(&table));
        EXPECT_EQ(s.size, browserFuncs.size);
        EXPECT_EQ(offered.releasevariantvalue, browserFuncs.releasevariantvalue);
        EXPECT_EQ(nullptr, browserFuncs.getJavaEnv);
        EXPECT_EQ(nullptr, browserFuncs.getJavaPeer);
        EXPECT_EQ(nullptr, browserFuncs.pushpopupsenabledstate);
        // Left out even at the largest size, although the offered table has a value for it.
        EXPECT_EQ(nullptr, browserFuncs.construct);
        EXPECT_EQ(s.hasAsyncCall, browserFuncs.pluginthreadasynccall != nullptr) << s.size;
        EXPECT_EQ(s.hasConvertPoint, browserFuncs.convertpoint != nullptr) << s.size;
        EXPECT_EQ(browser.GetStringIdentifier("AddEventListener"), MemberTable[0].identifier);
    }
}

TEST_F(EntryPoints, NppFunctionsAnswerForMissingInstances) {
    const NPPluginFuncs table = PluginTable();
    // An instance whose pdata is null, as before creation or after destruction. A null NPP is
    // answered with the invalid instance error, and this one with the generic error, except by
    // destroy, which has nothing to do and succeeds.
    NPP_t empty = {};
    NPWindow npWindow = {};
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, table.newp(nullptr, nullptr, 1, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, table.destroy(nullptr, nullptr));
    EXPECT_EQ(NPERR_NO_ERROR, table.destroy(&empty, nullptr));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, table.setwindow(nullptr, &npWindow));
    EXPECT_EQ(NPERR_GENERIC_ERROR, table.setwindow(&empty, nullptr));
    EXPECT_EQ(NPERR_GENERIC_ERROR, table.setwindow(&empty, &npWindow));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, table.getvalue(nullptr, NPPVpluginScriptableNPObject, nullptr));
    EXPECT_EQ(NPERR_GENERIC_ERROR, table.getvalue(&empty, NPPVpluginScriptableNPObject, nullptr));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, table.setvalue(nullptr, NPNVreserved, nullptr));
    EXPECT_EQ(NPERR_GENERIC_ERROR, table.setvalue(&empty, NPNVreserved, nullptr));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, table.newstream(nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(NPERR_GENERIC_ERROR, table.newstream(&empty, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, table.destroystream(nullptr, nullptr, 0));
    EXPECT_EQ(NPERR_GENERIC_ERROR, table.destroystream(&empty, nullptr, 0));
    // The void ones answer nothing and change nothing, of a live instance
    // either.
    void* const pdata = npp.pdata;
    const size_t calls = ComponentCalls().size();
    // The cast gives all three items the type NPP; with a bare nullptr the type of the list could
    // not be deduced.
    for (NPP each : {static_cast<NPP>(nullptr), &empty, &npp}) {
        EXPECT_EQ(268435455, table.writeready(each, nullptr));
        // The answer is the length passed in, as if all 77 bytes had been taken, though the buffer
        // is null.
        EXPECT_EQ(77, table.write(each, nullptr, 0, 77, nullptr));
        EXPECT_EQ(0, table.event(each, nullptr));
        table.asfile(each, nullptr, "file");
        table.print(each, nullptr);
        table.urlnotify(each, "url", 0, nullptr);
    }
    EXPECT_EQ(nullptr, empty.pdata);
    EXPECT_EQ(pdata, npp.pdata);
    EXPECT_EQ(calls, ComponentCalls().size());
}

TEST_F(EntryPoints, EmbeddingLifecycleThroughTheTable) {
    Destroy();
    const NPPluginFuncs table = PluginTable();
    char mime[] = "application/grid-plugin-version-1.0.0.1";
    NPP_t page = {};
    ASSERT_EQ(NPERR_NO_ERROR, table.newp(mime, &page, 1, 0, nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, page.pdata);

    NPWindow noHandle = {};
    // Without a window handle the call fails and also clears pdata. The destroy that follows
    // therefore meets an empty instance and still succeeds.
    EXPECT_EQ(NPERR_MODULE_LOAD_FAILED_ERROR, table.setwindow(&page, &noHandle));
    EXPECT_EQ(nullptr, page.pdata);
    EXPECT_EQ(NPERR_NO_ERROR, table.destroy(&page, nullptr));

    // Fails the very first allocation in newp. The counter is then back at -1 and needs no reset.
    failingAllocation = 0;
    EXPECT_EQ(NPERR_OUT_OF_MEMORY_ERROR, table.newp(mime, &page, 1, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(nullptr, page.pdata);
    // The instance is the one allocation: the registry keeps its names in place.
    failingAllocation = 1;
    EXPECT_EQ(NPERR_NO_ERROR, table.newp(mime, &page, 1, 0, nullptr, nullptr, nullptr));
    // The counter went from 1 to 0, so newp allocated exactly once; a second allocation would have
    // failed.
    EXPECT_EQ(0, failingAllocation);
    // The 0 left over would make the next allocation fail, wherever it happened.
    failingAllocation = -1;
    EXPECT_EQ(NPERR_NO_ERROR, table.destroy(&page, nullptr));
    EXPECT_EQ(nullptr, CreatePluginInstance(nullptr));
}

TEST_F(EntryPoints, VariablesThePluginHasNoNameForAreAnsweredAsAnyOther) {
    ASSERT_TRUE(InitOnWindow());
    const NPPluginFuncs table = PluginTable();
    NPP_t empty = {};
    // What browsers ask and tell: the plug-in's name, XEmbed, all network
    // streams, accessibility, key handling, the drawing model, muted audio.
    for (int32_t variable : {1, 14, 18, 19, 21, 1000, 4000}) {
        SCOPED_TRACE(variable);
        // The numbers are cast because the enumerations have no names for them.
        const NPPVariable asked = static_cast<NPPVariable>(variable);
        const NPNVariable told = static_cast<NPNVariable>(variable);
        // The address serves as a marker: getvalue is given the address of this pointer, so any
        // answer written would replace it.
        void* value = &empty;
        EXPECT_EQ(NPERR_NO_ERROR, table.getvalue(&npp, asked, &value));
        EXPECT_EQ(&empty, value) << "nothing is written";
        EXPECT_EQ(NPERR_NO_ERROR, table.setvalue(&npp, told, &value));
        EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, table.getvalue(nullptr, asked, &value));
        EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, table.setvalue(nullptr, told, &value));
        EXPECT_EQ(NPERR_GENERIC_ERROR, table.getvalue(&empty, asked, &value));
        EXPECT_EQ(NPERR_GENERIC_ERROR, table.setvalue(&empty, told, &value));
        EXPECT_EQ(&empty, value);
    }
}

}  // namespace
