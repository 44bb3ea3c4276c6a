// The exported entry points and the NPP functions, with the answers a browser
// gets for good and for broken tables and instances.
#include "GuardedTable.h"
#include "PluginFixture.h"

#include <cstring>
#include <functional>

namespace dlltests {
namespace {

using namespace host;

// Calls the exports and the NPP functions with good, undersized and missing tables and with live,
// empty and null instances, and compares the error codes. Beside the answers, the tests check side
// effects: bytes that must stay unwritten, identifiers that must not be requested and component
// calls that must not happen. The fixture supplies the browser and the embedding, while several
// tests call the function table directly to pass what a well-behaved browser would not. An
// instance lives behind pdata, so a null pdata marks one that is gone or was never made.
class EntryPoints : public PluginTest {};

TEST_F(EntryPoints, GetEntryPointsRefusesNoTableAndTablesBelow60Bytes) {
    EXPECT_EQ(Plugin().GetEntryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);

    NPPluginFuncs table;
    // A known pattern makes a stray write visible. Only size is set before the copy is taken, so a
    // refused call must leave the two tables identical.
    std::memset(&table, 0xAB, sizeof table);
    // One byte less than the smallest accepted size.
    table.size = 59;
    NPPluginFuncs untouched = table;
    EXPECT_EQ(Plugin().GetEntryPoints(&table), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(std::memcmp(&table, &untouched, sizeof table), 0);
}

TEST_F(EntryPoints, GetEntryPointsFillsA60ByteTableAndLeavesTheBrowsersFields) {
    NPPluginFuncs table;
    std::memset(&table, 0xAB, sizeof table);
    // In this 32-bit layout 60 bytes end right after setvalue: two 2-byte fields and fourteen
    // 4-byte pointers, 4 + 56.
    table.size = 60;
    NPPluginFuncs before = table;
    ASSERT_EQ(Plugin().GetEntryPoints(&table), NPERR_NO_ERROR);
    // The size belongs to the browser and stays as it was, while the version is filled in by the
    // plug-in.
    EXPECT_EQ(table.size, 60);
    EXPECT_EQ(table.version, 27);
    EXPECT_EQ(table.javaClass, nullptr);
    // The thirteen functions up to setvalue; javaClass lies among them in the table but is
    // expected to be null.
    void* functions[] = {reinterpret_cast<void*>(table.newp),       reinterpret_cast<void*>(table.destroy),
                         reinterpret_cast<void*>(table.setwindow),  reinterpret_cast<void*>(table.newstream),
                         reinterpret_cast<void*>(table.destroystream), reinterpret_cast<void*>(table.asfile),
                         reinterpret_cast<void*>(table.writeready), reinterpret_cast<void*>(table.write),
                         reinterpret_cast<void*>(table.print),      reinterpret_cast<void*>(table.event),
                         reinterpret_cast<void*>(table.urlnotify),  reinterpret_cast<void*>(table.getvalue),
                         reinterpret_cast<void*>(table.setvalue)};
    for (void* function : functions)
        EXPECT_NE(function, nullptr);
    // Compares from gotfocus to the end of the structure, where the fill pattern must have
    // survived. Writing there would overrun a browser table that really is 60 bytes long.
    EXPECT_EQ(std::memcmp(&table.gotfocus, &before.gotfocus, sizeof table - offsetof(NPPluginFuncs, gotfocus)), 0)
        << "fields after setvalue belong to the browser";
}

TEST_F(EntryPoints, InitializeRefusesNoTableAndMajorVersionAboveZero) {
    // Clears earlier counts so that the zeros below speak for the refused calls alone.
    browser.ResetCallCounts();
    EXPECT_EQ(Plugin().Initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    // A copy, so that changing the version does not alter the browser's own table.
    NPNetscapeFuncs table = *browser.Functions();
    // The high byte is the major version, so 0x0100 is version 1.0 and refused, while 0x00ff below
    // is 0.255 and accepted: the minor version does not matter.
    table.version = 0x0100;
    EXPECT_EQ(Plugin().Initialize(&table), NPERR_INCOMPATIBLE_VERSION_ERROR);
    EXPECT_EQ(browser.CallCount(BrowserCall::GetStringIdentifier), 0u) << "no identifier for a refused table";
    EXPECT_EQ(browser.CallCount(BrowserCall::GetStringIdentifiers), 0u);

    table.version = 0x00ff;
    EXPECT_EQ(Plugin().Initialize(&table), NPERR_NO_ERROR);
    // Shows that an accepted table does lead to identifier requests, which gives the zero counts
    // above their meaning.
    EXPECT_GT(browser.CallCount(BrowserCall::GetStringIdentifier), 0u);
}

// A table size in bytes and the answer NP_Initialize must give for it.
struct TableSizeCase {
    uint16_t size;
    NPError answer;
};

// Joins the browser fixture with a parameter, because an accepted size goes on to embed an
// instance.
class BrowserTableSize : public PluginTest, public ::testing::WithParamInterface<TableSizeCase> {};

// The table ends where an inaccessible page begins: reading one byte past
// `size` would fault.
TEST_P(BrowserTableSize, IsJudgedWithoutReadingPastItsSize) {
    GuardedTable guarded(browser, GetParam().size);
    // Without a table the call below would be refused for the wrong reason.
    ASSERT_NE(guarded.Table(), nullptr);
    browser.ResetCallCounts();
    EXPECT_EQ(Plugin().Initialize(guarded.Table()), GetParam().answer);
    if (GetParam().answer != NPERR_NO_ERROR) {
        EXPECT_EQ(browser.CallCount(BrowserCall::GetStringIdentifier), 0u) << "no identifier for a refused table";
        // The rest needs the table to have been accepted.
        return;
    }
    // Everything the plug-in calls lies within 160 bytes: a whole page round
    // trip works with the shortest accepted table.
    PageFunction callback(browser);
    host::Embedding& embedded = Embed();
    EXPECT_TRUE(embedded.Script().Invoke("SetUI", {String("ui")}).answer);
    EXPECT_TRUE(embedded.Script().Invoke("AddEventListener", {String("BackUpEndTimeChanged"), callback.AsArgument()}).answer);
    // Sends a component message to the attached window, so the way back to the page is covered as
    // well as the calls from the page.
    EXPECT_EQ(KelvoraStandIn_SendMessage(nullptr, WM_BACKUPENDTIMECHANGED, 7, -3), 1);
    EXPECT_EQ(callback.CallCount(), 1u);
}

// 159 and 160 lie on either side of the limit. 211 and 212 are both accepted, so a size that ends
// in the middle of a pointer is no reason to refuse.
INSTANTIATE_TEST_SUITE_P(EntryPoints, BrowserTableSize,
                         ::testing::Values(TableSizeCase{159, NPERR_INVALID_FUNCTABLE_ERROR},
                                           TableSizeCase{160, NPERR_NO_ERROR},
                                           TableSizeCase{211, NPERR_NO_ERROR},
                                           TableSizeCase{212, NPERR_NO_ERROR}),
                         [](const ::testing::TestParamInfo<TableSizeCase>& info) {
                             // Builds readable test names such as Size159; GoogleTest allows only
                             // letters, digits and underscores there.
                             return "Size" + std::to_string(info.param.size);
                         });

TEST_F(EntryPoints, ShutdownAnswersNoErrorAndLeavesThePluginUsable) {
    EXPECT_EQ(Plugin().Shutdown(), NPERR_NO_ERROR);
    // The test makes no new NP_Initialize call after the shutdown, and embedding a page object
    // must still work.
    EXPECT_TRUE(Embed().Script().HasMethod("MoveAxes"));
}

// Each NPP function with a null instance and with an instance whose pdata is
// null: what it answers.
struct NppCase {
    const char* name;
    // Returns int so that error codes, byte counts and event answers fit in one table.
    std::function<int(NPP)> call;
    int nullInstance;
    int nullPdata;
};

// Stands in for an answer where there is none to compare; getting it back shows that the call
// returned.
const int Returns = -1;

std::vector<NppCase> NppCases() {
    const NPPluginFuncs& f = Plugin().Functions();
    static char mime[] = "application/grid-plugin-version-1.0.0.1";
    return {
        {"NewStream", [&f](NPP npp) { uint16_t type = 0; return f.newstream(npp, mime, nullptr, 0, &type); },
         NPERR_INVALID_INSTANCE_ERROR, NPERR_GENERIC_ERROR},
        {"DestroyStream", [&f](NPP npp) { return f.destroystream(npp, nullptr, 0); }, NPERR_INVALID_INSTANCE_ERROR,
         NPERR_GENERIC_ERROR},
        {"WriteReady", [&f](NPP npp) { return f.writeready(npp, nullptr); }, 268435455, 268435455},
        {"Write", [&f](NPP npp) { char data[8] = {}; return f.write(npp, nullptr, 0, 1234, data); }, 1234, 1234},
        {"HandleEvent", [&f](NPP npp) { int event = 0; return f.event(npp, &event); }, 0, 0},
        {"GetValue", [&f](NPP npp) { NPObject* o = nullptr; return f.getvalue(npp, NPPVpluginScriptableNPObject, &o); },
         NPERR_INVALID_INSTANCE_ERROR, NPERR_GENERIC_ERROR},
        {"SetValue", [&f](NPP npp) { return f.setvalue(npp, NPNVWindowNPObject, nullptr); },
         NPERR_INVALID_INSTANCE_ERROR, NPERR_GENERIC_ERROR},
        {"SetWindow", [&f](NPP npp) { NPWindow w = {}; return f.setwindow(npp, &w); }, NPERR_INVALID_INSTANCE_ERROR,
         NPERR_GENERIC_ERROR},
        {"Destroy", [&f](NPP npp) { return f.destroy(npp, nullptr); }, NPERR_INVALID_INSTANCE_ERROR, NPERR_NO_ERROR},
        {"New", [&f](NPP npp) { return npp ? Returns : f.newp(mime, npp, NP_EMBED, 0, nullptr, nullptr, nullptr); },
         NPERR_INVALID_INSTANCE_ERROR, Returns},
    };
}

TEST_F(EntryPoints, NppFunctionsAnswerForNullInstanceAndNullPdata) {
    for (const NppCase& c : NppCases()) {
        EXPECT_EQ(c.call(nullptr), c.nullInstance) << c.name << " with a null instance";
        // Made afresh for each case, so that no case sees what an earlier one left behind.
        NPP_t empty = {nullptr, nullptr};
        EXPECT_EQ(c.call(&empty), c.nullPdata) << c.name << " with a null pdata";
        EXPECT_EQ(empty.pdata, nullptr) << c.name;
    }
    // Covers the whole loop: without an instance, not even SetWindow may reach the component
    // library.
    EXPECT_TRUE(ComponentCalls().empty());
}

// StreamAsFile, Print and URLNotify answer nothing: whatever the instance,
// they leave it, its script object and its component as they were.
TEST_F(EntryPoints, TheVoidNppFunctionsChangeNothing) {
    const NPPluginFuncs& f = Plugin().Functions();
    host::Embedding& embedded = Embed();
    NPP npp = embedded.Npp();
    void* pdata = npp->pdata;
    const size_t calls = ComponentCalls().size();
    NPP_t empty = {nullptr, nullptr};
    for (NPP each : {static_cast<NPP>(nullptr), &empty, npp}) {
        f.asfile(each, nullptr, "file");
        f.print(each, nullptr);
        f.urlnotify(each, "http://page/", 0, nullptr);
    }
    EXPECT_EQ(empty.pdata, nullptr);
    EXPECT_EQ(npp->pdata, pdata);
    EXPECT_EQ(ComponentCalls().size(), calls);
    EXPECT_TRUE(embedded.Script().HasMethod("MoveAxes"));
}

TEST_F(EntryPoints, NppFunctionsOfALiveInstanceGiveTheNeutralAnswers) {
    host::Embedding& embedded = Embed();
    const NPPluginFuncs& f = Plugin().Functions();
    NPP npp = embedded.Npp();
    char mime[] = "application/grid-plugin-version-1.0.0.1";
    // A marker value, to show that the call leaves the type untouched.
    uint16_t streamType = 0x5A5A;
    EXPECT_EQ(f.newstream(npp, mime, nullptr, 0, &streamType), NPERR_NO_ERROR);
    EXPECT_EQ(streamType, 0x5A5A) << "the stream type is not written";
    EXPECT_EQ(f.destroystream(npp, nullptr, 0), NPERR_NO_ERROR);
    EXPECT_EQ(f.writeready(npp, nullptr), 268435455);
    char data[4] = {};
    // The arguments after the stream are the offset 10 and the length 77. The answer must be the
    // length, which tells the browser that the data was consumed.
    EXPECT_EQ(f.write(npp, nullptr, 10, 77, data), 77);
    int event = 0;
    EXPECT_EQ(f.event(npp, &event), 0);
    f.asfile(npp, nullptr, "file");
    f.print(npp, nullptr);
    f.urlnotify(npp, "http://page/", 0, nullptr);
    EXPECT_EQ(f.setvalue(npp, NPNVWindowNPObject, nullptr), NPERR_NO_ERROR);
    // Points at a known address, so that a write by the call would show.
    void* value = &event;
    EXPECT_EQ(f.getvalue(npp, static_cast<NPPVariable>(14), &value), NPERR_NO_ERROR);
    EXPECT_EQ(value, &event) << "a variable other than 15 leaves the value alone";
}

TEST_F(EntryPoints, NewStoresAnInstanceAndDestroyWritesNothingToSave) {
    const NPPluginFuncs& f = Plugin().Functions();
    char mime[] = "application/grid-plugin-version-1.0.0.1";
    // Built by hand instead of through an Embedding, so that the test sees pdata and the save
    // pointer directly.
    NPP_t npp = {nullptr, nullptr};
    ASSERT_EQ(f.newp(mime, &npp, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
    EXPECT_NE(npp.pdata, nullptr);
    NPSavedData saved = {0, nullptr};
    NPSavedData* save = &saved;
    EXPECT_EQ(f.destroy(&npp, &save), NPERR_NO_ERROR);
    // NPP_Destroy could replace this pointer to hand over data for a later instance; finding it
    // unchanged shows that nothing was saved.
    EXPECT_EQ(save, &saved);
    EXPECT_TRUE(ComponentCalls().empty()) << "an instance without a window never had a component";
}

TEST_F(EntryPoints, SetWindowWithoutNPWindowLeavesTheInstanceAsItWas) {
    embedding = NewEmbedding();
    // Here the NPWindow record itself is missing. That is an error but leaves the instance alone,
    // unlike a record with a null handle, which deletes it in the next test.
    EXPECT_EQ(embedding->SetNullWindow(), NPERR_GENERIC_ERROR);
    EXPECT_TRUE(ComponentCalls().empty());
    EXPECT_EQ(embedding->SetWindow(), NPERR_NO_ERROR) << "the instance is still there and initialises later";
    EXPECT_EQ(KelvoraStandIn_LiveComponents(), 1);
}

TEST_F(EntryPoints, FirstSetWindowWithoutWindowHandleDeletesTheInstance) {
    embedding = NewEmbedding();
    // Passes a record whose window handle is null, and the failed first initialisation takes the
    // instance with it.
    EXPECT_EQ(embedding->SetWindow(nullptr), NPERR_MODULE_LOAD_FAILED_ERROR);
    EXPECT_EQ(embedding->Npp()->pdata, nullptr);
    EXPECT_TRUE(ComponentCalls().empty()) << "no component for a window without handle";
    // A valid window no longer helps, because pdata is null and SetWindow answers as it does for
    // an empty instance.
    EXPECT_EQ(embedding->SetWindow(), NPERR_GENERIC_ERROR) << "the instance is gone";
    EXPECT_EQ(embedding->Window().CurrentProcedure(), embedding->Window().OwnProcedure());
    EXPECT_EQ(GetWindowLongPtrA(embedding->Window().Handle(), GWLP_USERDATA), 0);
    EXPECT_EQ(embedding->Destroy(), NPERR_NO_ERROR);
    EXPECT_TRUE(ComponentCalls().empty());
}

TEST_F(EntryPoints, SecondSetWindowDoesNotInitialiseAgain) {
    host::Embedding& embedded = Embed();
    HostWindow other;
    // Taken after the first SetWindow, as the baseline for the three calls that follow.
    size_t callsAfterFirst = ComponentCalls().size();
    // A different window, a null handle and the original window are all accepted and ignored once
    // the instance is initialised. The null handle that is fatal on the first call does no harm
    // here.
    EXPECT_EQ(embedded.SetWindow(other.Handle()), NPERR_NO_ERROR);
    EXPECT_EQ(embedded.SetWindow(nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(embedded.SetWindow(), NPERR_NO_ERROR);
    EXPECT_EQ(ComponentCalls().size(), callsAfterFirst) << "no second component, attach or resize";
    EXPECT_EQ(KelvoraStandIn_AttachedWindow(nullptr), embedded.Window().Handle());
    EXPECT_EQ(other.CurrentProcedure(), other.OwnProcedure()) << "the second window is not subclassed";
    EXPECT_EQ(GetWindowLongPtrA(other.Handle(), GWLP_USERDATA), 0);
}

TEST_F(EntryPoints, EachRequestForTheScriptableObjectGivesTheSameObjectWithAReference) {
    embedding = NewEmbedding();
    ScriptObject first = embedding->RequestScriptableObject();
    ScriptObject second = embedding->RequestScriptableObject();
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_EQ(first.Get(), second.Get());
    // One reference held by the instance and two handed out make three, so the page must release
    // each object it was given.
    EXPECT_EQ(browser.ReferenceCount(first.Get()), 3u) << "the instance's and one per request";
    // Both requested references go first, so that Destroy drops the last one and the live count
    // can fall to zero.
    first.Release();
    second.Release();
    embedding->Destroy();
    EXPECT_EQ(browser.LiveObjects(), 0u);
}

}  // namespace
}  // namespace dlltests
