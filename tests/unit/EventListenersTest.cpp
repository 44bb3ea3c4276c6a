// The registry of page callbacks: which names are kept, and the references
// it takes and gives back.
#include "PluginHarness.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

using host::Int;
using host::Null;
using host::String;

namespace {

// The 32 event names a page may register, as the page API publishes them,
// written here apart from the plug-in's own table so that a misspelt name
// there fails.
const char* const kPublishedNames[] = {
    "StateChanged", "DeviceDisconnected", "ReturnWindInfo", "ReturnPlayState", "ReturnDevInfo", "Talk",
    "DeviceReConnected", "RButtonDown", "ConfigJScript", "RegionChanged", "ManualTrack", "OutPutShapeRect",
    "OutPutModuleRect", "OutPutFilterRect", "TranslateFunc", "ResolutionChange", "PlaybackRecordfileFailed",
    "RecordDiskFull", "QueryCarPicData", "ProgressInfo", "ReturnTrafficInfo", "PictureStateChanged", "VehiclePic",
    "ReturnAlarmInfo", "StateInfo", "InsertLocalFile", "InsertNetRecordFileInfo", "FileDialogInfo",
    "OnOpenNetPlayByTime", "BackUpBeginTimeChanged", "BackUpEndTimeChanged", "OnHoldingMouseByTime",
};

// Registers page functions under event names through the scriptable object and checks which slot
// holds them and how many references are taken. Every PageFunction starts with one reference of
// its own, so each count above one is a slot of the registry. Invoke, InvokeDefault and Register
// go in as the page would, and ListenerFor looks at the instance directly.
class EventListeners : public PluginHarness {};

TEST_F(EventListeners, NewInstanceHoldsThe32PublishedNamesWithoutCallbacks) {
    EXPECT_EQ(32u, instance->ListenerCount());
    for (const char* name : kPublishedNames) EXPECT_EQ(nullptr, instance->ListenerFor(name)) << name;
}

TEST_F(EventListeners, EachPublishedNameTakesACallback) {
    host::PageFunction f(browser);
    for (const char* name : kPublishedNames) {
        EXPECT_TRUE(Register(name, f)) << name;
        EXPECT_EQ(PluginSide(f.Object()), instance->ListenerFor(name)) << name;
    }
    EXPECT_EQ(33u, f.ReferenceCount());
}

TEST(ListenerSlots, EachNameHasItsOwnSlotInNameOrderAndNoOtherTextHasOne) {
    ListenerMap map;
    ASSERT_EQ(32u, map.size());
    std::vector<const char*> ordered(std::begin(kPublishedNames), std::end(kPublishedNames));
    std::sort(ordered.begin(), ordered.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    for (size_t i = 0; i < map.size(); ++i) EXPECT_EQ(map.begin() + i, map.Find(ordered[i])) << ordered[i];
    static const char highByte[] = {'\xff', '\0'};
    for (const char* text : {"", "A", "Talk ", "Tal", "Talks", "talk", "ZZZ", "StateChangedX", highByte}) {
        EXPECT_EQ(nullptr, map.Find(text)) << text;
    }
}

TEST_F(EventListeners, RegisteringRetainsOnceAndReplacingReleasesTheFormer) {
    host::PageFunction f(browser), g(browser);
    const MemberAnswer first = Invoke("AddEventListener", {String("OnOpenNetPlayByTime"), f.AsArgument()});
    EXPECT_TRUE(first.answer);
    // The call succeeds, yet the value handed to the page is false; answer and result are separate
    // things.
    EXPECT_TRUE(first.result.IsBool(false));
    EXPECT_EQ(2u, f.ReferenceCount());

    EXPECT_TRUE(Register("OnOpenNetPlayByTime", g));
    EXPECT_EQ(1u, f.ReferenceCount());
    EXPECT_EQ(2u, g.ReferenceCount());
    EXPECT_EQ(PluginSide(g.Object()), instance->ListenerFor("OnOpenNetPlayByTime"));

    // The same object again: released and retained, still one reference held.
    EXPECT_TRUE(Register("OnOpenNetPlayByTime", g));
    // Had the second registration retained without releasing, the count would be 3.
    EXPECT_EQ(2u, g.ReferenceCount());
}

TEST_F(EventListeners, NamesOutsideTheListAreAcceptedAndIgnored) {
    host::PageFunction f(browser);
    // The string is passed with its full length of seven bytes, but the name counts only up to the
    // zero byte, so it registers as "Talk".
    static const char talkWithTail[] = {'T', 'a', 'l', 'k', '\0', 'x', 'y'};
    for (const char* name : {"onopennetplaybytime", "OnOpenNetPlayByTime ", "NoSuchEvent", ""}) {
        EXPECT_TRUE(Register(name, f)) << name;
    }
    EXPECT_EQ(1u, f.ReferenceCount());
    EXPECT_EQ(32u, instance->ListenerCount());

    EXPECT_TRUE(Invoke("AddEventListener", {String(talkWithTail, sizeof talkWithTail), f.AsArgument()}).answer);
    EXPECT_EQ(PluginSide(f.Object()), instance->ListenerFor("Talk"));
}

TEST_F(EventListeners, MalformedRegistrationsAreRefusedAndChangeNothing) {
    host::PageFunction f(browser);
    const std::vector<std::vector<host::NPVariant>> refused = {
        {String("Talk")},
        {String("Talk"), Null()},
        {String("Talk"), Int(3)},
        {f.AsArgument(), String("Talk")},
    };
    for (const auto& args : refused) {
        ::NPObject* target = Object();
        ::NPVariant result = {};
        EXPECT_FALSE(target->_class->invoke(target, browser.GetStringIdentifier("AddEventListener"),
                                            PluginSide(args.data()), static_cast<uint32_t>(args.size()), &result));
    }
    // With the browser's next memory request failing, the registration is refused and must not
    // leave a reference behind.
    browser.FailNextMemAllocs(1);
    EXPECT_FALSE(Register("Talk", f));
    static const char name[] = "Talk";
    // This is the largest 32-bit length; one more byte for a terminator would wrap to 0, so the
    // call has to be refused.
    EXPECT_FALSE(Invoke("AddEventListener", {String(name, 4294967295u), f.AsArgument()}).answer);
    EXPECT_EQ(1u, f.ReferenceCount());
    EXPECT_EQ(nullptr, instance->ListenerFor("Talk"));
}

TEST_F(EventListeners, CallingTheObjectItselfRegistersBeforeAnyWindow) {
    host::PageFunction f(browser);
    // Calling the object itself with a name and a function reaches the same registry as
    // AddEventListener, and no window has been set in this test.
    EXPECT_TRUE(InvokeDefault({String("BackUpEndTimeChanged"), f.AsArgument()}).answer);
    EXPECT_EQ(PluginSide(f.Object()), instance->ListenerFor("BackUpEndTimeChanged"));
}

TEST_F(EventListeners, DestroyingTheInstanceReleasesEachStoredCallbackOnce) {
    host::PageFunction f(browser), g(browser);
    Register("Talk", f);
    Register("StateChanged", f);
    Register("OnHoldingMouseByTime", g);
    // One reference is f's own and two are for its two slots: the registry counts per name, not
    // per function.
    EXPECT_EQ(3u, f.ReferenceCount());
    // The releases made so far must not count towards the four expected from the destruction.
    browser.ResetCallCounts();
    Destroy();
    EXPECT_EQ(4u, browser.CallCount(host::BrowserCall::ReleaseObject)) << "f twice, g once, and the object";
    EXPECT_EQ(1u, f.ReferenceCount());
    EXPECT_EQ(1u, g.ReferenceCount());
}

}  // namespace
