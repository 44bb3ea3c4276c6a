// The plug-in window: the component's four messages reaching the page's
// callbacks with exact arguments, size changes, what reaches the window's
// former procedure, and the window after the instance is gone.
#include "PluginFixture.h"

#include <algorithm>

namespace dlltests {
namespace {

using namespace host;

// Drives the window of an embedded plug-in instance and compares what comes out in three places:
// the page callbacks, the recorded component operations and the messages kept by the host window.
// A typical test embeds an instance, registers PageFunction callbacks by event name through the
// script object, sends messages and then checks answers, counts and copied arguments. Registration
// has to come before the send, because a component message without a callback answers 0 instead of
// 1. Later tests stack a foreign procedure on the window, share one window between two instances,
// or re-enter the plug-in from inside a callback.
const char* EventOf(UINT message) {
    switch (message) {
    case WM_OPENNETPLAYBYTIME:
        return "OnOpenNetPlayByTime";
    case WM_BACKUPBEGINTIMECHANGED:
        return "BackUpBeginTimeChanged";
    case WM_BACKUPENDTIMECHANGED:
        return "BackUpEndTimeChanged";
    // Meant for WM_HOLDINGMOUSEBYTIME, but it takes any other value too, so a further component
    // message needs its own case or it is registered and reported under the mouse event's name.
    default:
        return "OnHoldingMouseByTime";
    }
}

// The order matters: the tests index this array in step with their callback arrays (open, begin,
// end, holding) and loop to a fixed 4, so a change here has to be made in those places as well.
const UINT ComponentMessages[] = {WM_OPENNETPLAYBYTIME, WM_BACKUPBEGINTIMECHANGED, WM_BACKUPENDTIMECHANGED,
                                  WM_HOLDINGMOUSEBYTIME};

// Sends a component message as the stand-in sends it; for
// WM_HOLDINGMOUSEBYTIME the two integers are `second` and `third`.
intptr_t Send(void* component, UINT message, uint32_t wParam, int32_t second, int32_t third = 0) {
    // The mouse message carries two integers and so has its own sender. For the other three
    // `third` is dropped: the 30 that several tests pass has no effect there.
    if (message == WM_HOLDINGMOUSEBYTIME)
        return KelvoraStandIn_SendHoldingMouse(component, wParam, second, third);
    return KelvoraStandIn_SendMessage(component, message, wParam, second);
}

class Events : public PluginTest {
protected:
    // Returns the plug-in's own answer to AddEventListener. The tests assert on it, so a refused
    // registration is not mistaken later for a message that failed to fire.
    bool Register(ScriptObject& object, const char* event, PageFunction& callback) {
        return object.Invoke("AddEventListener", {String(event), callback.AsArgument()}).answer;
    }
};

// One message with its raw inputs and the arguments the page must receive, in the page's order.
// That order can differ from the message's: the open event delivers `second` first and the time
// made from `wParam` after it.
struct EventCase {
    UINT message;
    uint32_t wParam;
    int32_t second;
    int32_t third;
    std::vector<ValueCopy> expected;
};

// Like the two builders below, sets just the type and the fields that Same reads for that type;
// the rest of the copy takes no part in the comparison.
ValueCopy IntArg(int32_t value) {
    ValueCopy copy;
    copy.type = NPVariantType_Int32;
    copy.intValue = value;
    return copy;
}

// Needed for a `wParam` too large for a signed 32-bit integer: 2147483647 is still expected as
// Int32, while 2147483648 is expected as Double.
ValueCopy DoubleArg(double value) {
    ValueCopy copy;
    copy.type = NPVariantType_Double;
    copy.doubleValue = value;
    return copy;
}

ValueCopy TextArg(const std::string& text) {
    ValueCopy copy;
    copy.type = NPVariantType_String;
    copy.text = text;
    // The length is held apart from the text so that Same also notices a wrong count, such as one
    // that includes a terminator: "1:2:5" must have length 5.
    copy.textLength = static_cast<uint32_t>(text.size());
    return copy;
}

// Strict about the type as well as the value: an Int32 1 and a Double 1.0 are different, because
// the page can be handed either and the cases fix which one it gets.
bool Same(const ValueCopy& a, const ValueCopy& b) {
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case NPVariantType_Int32:
        return a.intValue == b.intValue;
    case NPVariantType_Double:
        // Exact comparison is enough here, as the expected doubles are whole numbers below 2^53
        // and have an exact representation.
        return a.doubleValue == b.doubleValue;
    case NPVariantType_String:
        return a.textLength == b.textLength && a.text == b.text;
    // The remaining types match on type alone, so two booleans with different values would count
    // as the same. Use this function for integers, doubles and strings.
    default:
        return true;
    }
}

// GoogleTest finds this by argument-dependent lookup to name a parameter in its output, so it has
// to stay in the namespace of EventCase.
void PrintTo(const EventCase& c, std::ostream* out) {
    *out << EventOf(c.message) << " wParam " << c.wParam << ", " << c.second << ", " << c.third;
}

class EventArguments : public Events, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventArguments, ReachTheRegisteredCallbackExactly) {
    const EventCase& c = GetParam();
    PageFunction callback(browser);
    // A String result lives in an NPN_MemAlloc block: unless the plug-in gives
    // it back, the block outlives the test.
    callback.Returns(String("page's answer"));
    ASSERT_TRUE(Register(Embed().Script(), EventOf(c.message), callback));
    EXPECT_EQ(Send(nullptr, c.message, c.wParam, c.second, c.third), 1);
    ASSERT_EQ(callback.CallCount(), 1u);
    const std::vector<ValueCopy>& received = callback.LastCall().arguments;
    // Has to stop the test on a mismatch, because the loop below indexes `expected` by the size of
    // `received`.
    ASSERT_EQ(received.size(), c.expected.size());
    for (size_t i = 0; i < received.size(); ++i)
        EXPECT_TRUE(Same(received[i], c.expected[i]))
            << "argument " << i << ": " << Describe(received[i]) << " instead of " << Describe(c.expected[i]);
    // The string the callback returned must be given back through the browser's table exactly
    // once: 0 would be a leak and 2 a double release.
    EXPECT_EQ(browser.CallCount(BrowserCall::ReleaseVariantValue), 1u);
}

// Times are hours, minutes and seconds without padding, and the hours do not wrap at a day: 3725
// is 1*3600 + 2*60 + 5, so "1:2:5", and 86400 gives "24:0:0". `wParam` counts as unsigned:
// 4294967295 is 1193046*3600 + 28*60 + 15. The smallest int is written as -2147483647 - 1 because
// the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Events, EventArguments,
    ::testing::Values(
        EventCase{WM_OPENNETPLAYBYTIME, 3725, -1, 0, {IntArg(-1), TextArg("1:2:5")}},
        EventCase{WM_OPENNETPLAYBYTIME, 0, 2147483647, 0, {IntArg(2147483647), TextArg("0:0:0")}},
        EventCase{WM_OPENNETPLAYBYTIME, 86400, 5, 0, {IntArg(5), TextArg("24:0:0")}},
        EventCase{WM_OPENNETPLAYBYTIME, 4294967295u, -2147483647 - 1, 0,
                  {IntArg(-2147483647 - 1), TextArg("1193046:28:15")}},
        EventCase{WM_BACKUPBEGINTIMECHANGED, 0, 0, 0, {IntArg(0), IntArg(0)}},
        EventCase{WM_BACKUPBEGINTIMECHANGED, 2147483647, -9, 0, {IntArg(2147483647), IntArg(-9)}},
        EventCase{WM_BACKUPBEGINTIMECHANGED, 4294967295u, 1, 0, {DoubleArg(4294967295.0), IntArg(1)}},
        EventCase{WM_BACKUPENDTIMECHANGED, 7, -3, 0, {IntArg(7), IntArg(-3)}},
        EventCase{WM_BACKUPENDTIMECHANGED, 2147483648u, -1, 0, {DoubleArg(2147483648.0), IntArg(-1)}},
        EventCase{WM_HOLDINGMOUSEBYTIME, 59, 12, -7, {IntArg(12), IntArg(-7), TextArg("0:0:59")}},
        EventCase{WM_HOLDINGMOUSEBYTIME, 86399, -2147483647 - 1, 2147483647,
                  {IntArg(-2147483647 - 1), IntArg(2147483647), TextArg("23:59:59")}},
        EventCase{WM_HOLDINGMOUSEBYTIME, 4294967295u, 0, 0, {IntArg(0), IntArg(0), TextArg("1193046:28:15")}}));

TEST_F(Events, WithoutCallbackAnswerZeroAndCallNothingElse) {
    PageFunction talk(browser);
    // A callback under an unrelated name keeps the registry from being empty, so the zeros below
    // show that the lookup goes by event name and does not fall back to whatever is registered.
    ASSERT_TRUE(Register(Embed().Script(), "Talk", talk));
    for (UINT message : ComponentMessages)
        EXPECT_EQ(Send(nullptr, message, 1, 2, 3), 0) << EventOf(message);
    EXPECT_EQ(talk.CallCount(), 0u);
    EXPECT_EQ(embedding->Window().CountOf(WM_OPENNETPLAYBYTIME), 0u) << "component messages go no further";
}

TEST_F(Events, EachMessageReachesOnlyItsOwnEvent) {
    ScriptObject& object = Embed().Script();
    PageFunction open(browser), begin(browser), end(browser), holding(browser);
    PageFunction* callbacks[] = {&open, &begin, &end, &holding};
    for (size_t i = 0; i < 4; ++i)
        ASSERT_TRUE(Register(object, EventOf(ComponentMessages[i]), *callbacks[i]));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Send(nullptr, ComponentMessages[i], 10, 20, 30), 1);
        // Checks all four counts after each send, which catches both a wrong target and a double
        // firing. After the second message (i = 1) the counts must be 1, 1, 0, 0.
        for (size_t j = 0; j < 4; ++j)
            EXPECT_EQ(callbacks[j]->CallCount(), j <= i ? 1u : 0u) << EventOf(ComponentMessages[j]);
    }
}

TEST_F(Events, ThrowingCallbackStillAnswersOne) {
    PageFunction callback(browser);
    callback.Throws();
    ASSERT_TRUE(Register(Embed().Script(), "BackUpEndTimeChanged", callback));
    // The answer 1 says that a callback was found and called, not that it succeeded; 0 is kept for
    // a message that fires nothing.
    EXPECT_EQ(Send(nullptr, WM_BACKUPENDTIMECHANGED, 1, 2), 1);
    EXPECT_EQ(callback.CallCount(), 1u);
    EXPECT_EQ(browser.CallCount(BrowserCall::ReleaseVariantValue), 0u) << "no result to give back";
}

TEST_F(Events, HoldingMouseWithNullLParamFiresNothing) {
    PageFunction callback(browser);
    ASSERT_TRUE(Register(Embed().Script(), "OnHoldingMouseByTime", callback));
    // Goes round Send, which would supply the two integers, and delivers the raw message with
    // `lParam` 0. As a callback is registered, the answer 0 can come only from the null `lParam`.
    EXPECT_EQ(KelvoraStandIn_SendMessage(nullptr, WM_HOLDINGMOUSEBYTIME, 59, 0), 0);
    EXPECT_EQ(callback.CallCount(), 0u);
}

TEST_F(Events, NeighbouringUserMessagesReachTheFormerProcedure) {
    PageFunction callback(browser);
    Embedding& embedded = Embed();
    ASSERT_TRUE(Register(embedded.Script(), "OnOpenNetPlayByTime", callback));
    // Neither number is one of the component's four. The parameters are those that would fire the
    // open event as "1:2:5", so a range test that is too wide in the plug-in would show up as a
    // call.
    for (UINT message : {WM_USER + 99, WM_USER + 104}) {
        // Starts each round with an empty record, so that the count and the last message below
        // belong to this send.
        embedded.Window().ForgetMessages();
        EXPECT_EQ(KelvoraStandIn_SendMessage(nullptr, message, 3725, -1), HostWindow::UserMessageAnswer);
        ASSERT_EQ(embedded.Window().CountOf(message), 1u);
        const HostWindow::Message& received = embedded.Window().Messages().back();
        EXPECT_EQ(received.wParam, 3725u);
        EXPECT_EQ(received.lParam, -1);
    }
    EXPECT_EQ(callback.CallCount(), 0u);
}

TEST_F(Events, SizeChangeResizesTheComponentBeforeTheFormerProcedureSeesIt) {
    Embedding& embedded = Embed();
    // Holds one entry for each WM_SIZE the former procedure receives: the number of ResizeToWindow
    // operations recorded by that moment. Had the plug-in passed the message on before resizing,
    // the entry would be 1 and not 2.
    std::vector<size_t> resizesSeenBySize;
    embedded.Window().OnMessage([&](const HostWindow::Message& message) {
        if (message.message == WM_SIZE) {
            std::vector<std::string> operations = ComponentOperations();
            resizesSeenBySize.push_back(std::count(operations.begin(), operations.end(), "ResizeToWindow"));
        }
    });
    embedded.Resize(300, 90);
    // The lambda refers to a local of this test, while the window lives on in the fixture, so it
    // must not stay installed after the body ends.
    embedded.Window().OnMessage(nullptr);
    ASSERT_EQ(resizesSeenBySize.size(), 1u) << "one WM_SIZE";
    EXPECT_EQ(resizesSeenBySize[0], 2u) << "the one of Init and the one of this WM_SIZE";
}

TEST_F(Events, AfterDestroyTheWindowIsItsOwnAgain) {
    PageFunction callback(browser);
    Embedding& embedded = Embed();
    HostWindow& window = embedded.Window();
    ASSERT_TRUE(Register(embedded.Script(), "OnOpenNetPlayByTime", callback));
    embedded.Destroy();
    EXPECT_EQ(window.CurrentProcedure(), window.OwnProcedure());
    // The slot must be cleared along with the procedure, or the window would keep a value
    // belonging to an instance that is gone.
    EXPECT_EQ(GetWindowLongPtrA(window.Handle(), GWLP_USERDATA), 0);
    // Taken after Destroy, so that operations belonging to the shutdown itself are not counted
    // against the messages sent below.
    size_t operations = ComponentCalls().size();
    window.ForgetMessages();
    window.Resize(200, 60);
    EXPECT_EQ(window.CountOf(WM_SIZE), 1u);
    // Sent straight to the window handle, since there is no longer a component to send it. The
    // host's own answer shows that the message was treated as an ordinary user message.
    EXPECT_EQ(SendMessageA(window.Handle(), WM_OPENNETPLAYBYTIME, 3725, -1), HostWindow::UserMessageAnswer);
    EXPECT_EQ(window.CountOf(WM_OPENNETPLAYBYTIME), 1u);
    EXPECT_EQ(ComponentCalls().size(), operations) << "the released component is not resized";
    EXPECT_EQ(callback.CallCount(), 0u);
}

// Each window starts with a different procedure of its own, so a former procedure kept once for
// the whole plug-in, rather than per window, would send one window's messages to the other's
// procedure.
TEST_F(Events, TwoWindowsWithDifferentFormerProceduresEachKeepTheirOwn) {
    std::unique_ptr<Embedding> first = NewEmbedding(HostWindow::Procedure::First);
    std::unique_ptr<Embedding> second = NewEmbedding(HostWindow::Procedure::Second);
    ASSERT_EQ(first->SetWindow(), NPERR_NO_ERROR);
    ASSERT_EQ(second->SetWindow(), NPERR_NO_ERROR);
    for (Embedding* embedded : {first.get(), second.get()}) {
        HostWindow& window = embedded->Window();
        window.ForgetMessages();
        EXPECT_EQ(SendMessageA(window.Handle(), WM_USER + 99, 0, 0), HostWindow::UserMessageAnswer);
        embedded->Resize(320, 100);
        // The user message and at least one message caused by the resize; without this check the
        // loop below could pass on an empty record.
        ASSERT_EQ(window.Messages().size() >= 2, true);
        for (const HostWindow::Message& message : window.Messages())
            EXPECT_EQ(message.procedure, embedded == first.get() ? HostWindow::Procedure::First
                                                                 : HostWindow::Procedure::Second)
                << "message " << message.message;
    }
    // Destroying one instance while the other is live shows that the hook is taken off per window
    // and not for all windows together.
    first->Destroy();
    EXPECT_EQ(first->Window().CurrentProcedure(), first->Window().OwnProcedure());
    EXPECT_NE(second->Window().CurrentProcedure(), second->Window().OwnProcedure()) << "the other stays subclassed";
    second->Destroy();
    EXPECT_EQ(second->Window().CurrentProcedure(), second->Window().OwnProcedure());
}

TEST_F(Events, SecondInitOnAnAlreadySubclassedWindowDoesNotLoop) {
    std::unique_ptr<Embedding> first = NewEmbedding();
    std::unique_ptr<Embedding> second = NewEmbedding();
    HostWindow& window = first->Window();
    ASSERT_EQ(first->SetWindow(), NPERR_NO_ERROR);
    // The second instance takes the window that the first has already hooked. If the plug-in then
    // recorded its own hook as the former procedure, passing a message on would call the hook
    // again without end.
    ASSERT_EQ(second->SetWindow(window.Handle()), NPERR_NO_ERROR);
    window.ForgetMessages();
    EXPECT_EQ(SendMessageA(window.Handle(), WM_USER + 99, 0, 0), HostWindow::UserMessageAnswer);
    EXPECT_EQ(window.CountOf(WM_USER + 99), 1u);
    second->Destroy();
    first->Destroy();
    EXPECT_EQ(window.CurrentProcedure(), window.OwnProcedure());
    EXPECT_EQ(SendMessageA(window.Handle(), WM_USER + 99, 0, 0), HostWindow::UserMessageAnswer);
}

// A subclass that another program puts on the plug-in window, as browsers,
// accessibility tools and input methods do: it passes every message on to the
// procedure it replaced. The system may send further messages while one is
// passed on (WM_SIZE inside WM_WINDOWPOSCHANGED), but a message that reaches
// it again while it passes that same message on has come back round through
// the chain below it: it counts that and stops instead of passing on.
class ForeignSubclass {
public:
    // `active_` is set before the procedure goes in, because PassOn dereferences it on each
    // message. It is one static pointer, so two of these objects must not be live at the same
    // time.
    explicit ForeignSubclass(HWND window) : window_(window) {
        active_ = this;
        replaced_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PassOn)));
    }
    // Does not touch the window. If the window outlives this object, Remove has to run first,
    // because PassOn finds its object through `active_`, which is null from here on.
    ~ForeignSubclass() { active_ = nullptr; }
    ForeignSubclass(const ForeignSubclass&) = delete;
    ForeignSubclass& operator=(const ForeignSubclass&) = delete;

    // Puts the replaced procedure back, as a well-behaved subclass leaves.
    void Remove() { SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replaced_)); }
    WNDPROC Procedure() const { return PassOn; }
    WNDPROC Replaced() const { return replaced_; }
    // The most times one message was inside the procedure at once.
    long Deepest() const { return deepest_; }

private:
    static LRESULT CALLBACK PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        ForeignSubclass& self = *active_;
        // `passing_` is a stack of the messages now being handled, innermost last. WM_SIZE inside
        // WM_WINDOWPOSCHANGED gives two entries of depth 1 each; the same number twice gives depth
        // 2.
        self.passing_.push_back(message);
        const long depth = static_cast<long>(std::count(self.passing_.begin(), self.passing_.end(), message));
        self.deepest_ = std::max(self.deepest_, depth);
        // At depth 2 the chain has closed on itself. Answering 0 here ends the cycle, so the fault
        // shows as a failed expectation on Deepest instead of a stack overflow.
        const LRESULT answer = depth > 1 ? 0 : CallWindowProcA(self.replaced_, window, message, wParam, lParam);
        // Nested calls push and pop in pairs, so the last entry is this call's own again once
        // CallWindowProcA has returned.
        self.passing_.pop_back();
        return answer;
    }

    // A window procedure gets no pointer to its object, and the window's GWLP_USERDATA slot is not
    // free for one: the tests expect the plug-in to leave it at 0.
    static ForeignSubclass* active_;
    HWND window_;
    WNDPROC replaced_;
    std::vector<UINT> passing_;
    long deepest_ = 0;
};

ForeignSubclass* ForeignSubclass::active_ = nullptr;

class UnderForeignSubclass : public Events {
protected:
    // Every kind of message once through the window as it is now: one the
    // plug-in does not keep and a size change each reach the window's own
    // procedure once, and each component message reaches its page callback
    // once, with the live embedding's component resized on the size change.
    void ExpectEachMessagePassedOnce(Embedding& live, HostWindow& window, const ForeignSubclass& foreign) {
        // Fresh callbacks for each use. Registering them replaces those of an earlier use on the
        // same embedding, so the counts expected below start from zero.
        PageFunction open(browser), begin(browser), end(browser), holding(browser);
        PageFunction* callbacks[] = {&open, &begin, &end, &holding};
        for (size_t i = 0; i < 4; ++i)
            ASSERT_TRUE(Register(live.Script(), EventOf(ComponentMessages[i]), *callbacks[i]));
        window.ForgetMessages();
        EXPECT_EQ(SendMessageA(window.Handle(), WM_USER + 99, 0, 0), HostWindow::UserMessageAnswer);
        EXPECT_EQ(window.CountOf(WM_USER + 99), 1u);

        const std::vector<std::string> before = ComponentOperations();
        // Makes the width differ on each use, 310 and then 320, because setting a size the window
        // already has would bring no WM_SIZE.
        resized_ += 10;
        window.Resize(300 + resized_, 90);
        EXPECT_EQ(window.CountOf(WM_SIZE), 1u);
        const std::vector<std::string> after = ComponentOperations();
        EXPECT_EQ(std::count(after.begin(), after.end(), "ResizeToWindow"),
                  std::count(before.begin(), before.end(), "ResizeToWindow") + 1);

        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Send(nullptr, ComponentMessages[i], 10, 20, 30), 1) << EventOf(ComponentMessages[i]);
            EXPECT_EQ(callbacks[i]->CallCount(), 1u) << EventOf(ComponentMessages[i]);
        }
        // Exactly 1 also proves that messages did pass through the foreign procedure; 0 would mean
        // that it was never in the chain.
        EXPECT_EQ(foreign.Deepest(), 1) << "a message came back round to the foreign procedure";
    }

private:
    int resized_ = 0;
};

TEST_F(UnderForeignSubclass, WindowTakenAgainKeepsTheChainAndPassesEachMessageOnOnce) {
    std::unique_ptr<Embedding> first = NewEmbedding();
    HostWindow& window = first->Window();
    ASSERT_EQ(first->SetWindow(), NPERR_NO_ERROR);
    const WNDPROC plugins = window.CurrentProcedure();
    ForeignSubclass foreign(window.Handle());
    EXPECT_EQ(foreign.Replaced(), plugins);
    // The plug-in's hook now lies below the foreign procedure. Restoring the window's own
    // procedure here would cut the foreign one out of the chain, so the hook has to remain.
    ASSERT_EQ(first->Destroy(), NPERR_NO_ERROR);
    EXPECT_EQ(window.CurrentProcedure(), foreign.Procedure()) << "the plug-in is not on top, so its hook stays";
    EXPECT_EQ(GetWindowLongPtrA(window.Handle(), GWLP_USERDATA), 0);

    std::unique_ptr<Embedding> second = NewEmbedding();
    // The hook left by the first instance is still in the chain. Putting it on top again, with the
    // foreign procedure as its former one, would make a ring: hook, foreign, hook.
    ASSERT_EQ(second->SetWindow(window.Handle()), NPERR_NO_ERROR);
    EXPECT_EQ(window.CurrentProcedure(), foreign.Procedure()) << "taking the window again changed the chain";
    ExpectEachMessagePassedOnce(*second, window, foreign);

    ASSERT_EQ(second->Destroy(), NPERR_NO_ERROR);
    EXPECT_EQ(window.CurrentProcedure(), foreign.Procedure());
    window.ForgetMessages();
    EXPECT_EQ(SendMessageA(window.Handle(), WM_USER + 99, 0, 0), HostWindow::UserMessageAnswer);
    EXPECT_EQ(SendMessageA(window.Handle(), WM_OPENNETPLAYBYTIME, 1, 2), HostWindow::UserMessageAnswer);
    EXPECT_EQ(window.Messages().size(), 2u) << "with no instance every message goes on to the window";
    EXPECT_EQ(foreign.Deepest(), 1);
    // Once the foreign procedure leaves, the plug-in's hook is on top again although no instance
    // is left, which is why the expected procedure is `plugins` and not the window's own.
    foreign.Remove();
    EXPECT_EQ(window.CurrentProcedure(), plugins);
}

TEST_F(UnderForeignSubclass, PutOnAndTakenOffWhileThePluginIsLive) {
    Embedding& embedded = Embed();
    HostWindow& window = embedded.Window();
    const WNDPROC plugins = window.CurrentProcedure();
    ForeignSubclass foreign(window.Handle());
    ExpectEachMessagePassedOnce(embedded, window, foreign);
    foreign.Remove();
    EXPECT_EQ(window.CurrentProcedure(), plugins);
    // The same checks with the foreign procedure gone; its depth record simply stays at 1 from the
    // first round.
    ExpectEachMessagePassedOnce(embedded, window, foreign);
    ASSERT_EQ(embedded.Destroy(), NPERR_NO_ERROR);
    // The plug-in is back on top when it is destroyed, so this time it can restore the window's
    // own procedure.
    EXPECT_EQ(window.CurrentProcedure(), window.OwnProcedure());
}

TEST_F(Events, CallbackReplacingItselfIsNotFreedWhileItRuns) {
    ScriptObject& object = Embed().Script();
    PageFunction first(browser), next(browser);
    uint32_t referencesAfterReplacing = 0;
    // Replacing the listener makes the registry drop its reference in mid-call. The count goes
    // from 2 (registry and firing) to 1, and just the firing's reference keeps the object alive
    // until the call returns.
    first.OnCall([&](PageFunction& self) {
        EXPECT_TRUE(Register(object, "OnOpenNetPlayByTime", next));
        referencesAfterReplacing = self.ReferenceCount();
    });
    ASSERT_TRUE(Register(object, "OnOpenNetPlayByTime", first));
    // Without this the page's reference would keep the object alive and hide a firing that takes
    // none of its own.
    first.ReleasePageReference();
    EXPECT_EQ(first.ReferenceCount(), 1u) << "only the registry holds it";

    EXPECT_EQ(Send(nullptr, WM_OPENNETPLAYBYTIME, 1, 2), 1);
    EXPECT_EQ(referencesAfterReplacing, 1u) << "the firing holds its own reference";
    EXPECT_EQ(browser.FreedWhileRunning(), 0u);
    EXPECT_FALSE(first.IsAlive()) << "released once the call is over";
    EXPECT_EQ(Send(nullptr, WM_OPENNETPLAYBYTIME, 3, 4), 1);
    EXPECT_EQ(next.CallCount(), 1u);
    // The PageFunction keeps its call count after the script object behind it has been freed, so
    // it can still be asked here.
    EXPECT_EQ(first.CallCount(), 1u);
}

TEST_F(Events, CallbackMayCallThePluginAndCauseFurtherMessages) {
    ScriptObject& object = Embed().Script();
    PageFunction open(browser), begin(browser);
    // Re-enters the plug-in twice while the outer message is still being dispatched: a script call
    // that reaches the component, then a second component message with its own firing.
    open.OnCall([&](PageFunction&) {
        EXPECT_TRUE(object.Invoke("MoveAxes", {Int(9)}).answer);
        EXPECT_EQ(Send(nullptr, WM_BACKUPBEGINTIMECHANGED, 1, 2), 1);
    });
    ASSERT_TRUE(Register(object, "OnOpenNetPlayByTime", open));
    ASSERT_TRUE(Register(object, "BackUpBeginTimeChanged", begin));
    EXPECT_EQ(Send(nullptr, WM_OPENNETPLAYBYTIME, 3725, -1), 1);
    ASSERT_EQ(begin.CallCount(), 1u);
    EXPECT_TRUE(Same(begin.LastCall().arguments[0], IntArg(1)));
    EXPECT_TRUE(Same(open.LastCall().arguments[1], TextArg("1:2:5"))) << "the outer firing is undisturbed";
    EXPECT_EQ(ComponentDescriptions().back(), "MoveAxes(9)");
}

TEST_F(Events, ScriptableObjectHeldAfterDestroyAnswersFalse) {
    PageFunction callback(browser);
    Embedding& embedded = Embed();
    // Takes a reference of its own, as a page that stores the object does, so the object outlives
    // the instance and has to notice that nothing is behind it.
    ScriptObject held = embedded.RequestScriptableObject();
    embedded.Destroy();
    size_t operations = ComponentCalls().size();
    ScriptAnswer call = held.Invoke("MoveAxes", {Int(3)});
    EXPECT_FALSE(call.answer);
    EXPECT_TRUE(call.result.IsBool(false));
    // The second way in, the default call, is checked too: it takes an event name and a function,
    // and a refusal must not retain the function, hence the count of 1 below.
    ScriptAnswer registration = held.InvokeDefault({String("OnOpenNetPlayByTime"), callback.AsArgument()});
    EXPECT_FALSE(registration.answer);
    EXPECT_TRUE(registration.result.IsBool(false));
    EXPECT_EQ(callback.ReferenceCount(), 1u);
    EXPECT_EQ(ComponentCalls().size(), operations);
    EXPECT_EQ(browser.ReferenceCount(held.Get()), 1u) << "only the browser's reference is left";
}

}  // namespace
}  // namespace dlltests
