// Loads bin/kelvoraDll.dll by its full path and reaches it only through its
// exports and the component's virtual slots, as the plug-in does.
#include "KelvoraStandIn.h"
#include "TimelineComponentInterface.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// The folder of the running test program, with its trailing separator, so that a file name can be
// appended directly. The DLL is found there whatever the current directory is.
std::wstring ExecutableFolder()
{
    wchar_t path[MAX_PATH];
    // A null module handle asks for the path of the program itself.
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Adding 1 keeps the separator: C:\\out\\tests.exe becomes C:\\out\\. Without any separator
    // npos + 1 wraps to 0 and the folder is empty.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// A missing export comes back as null and stays null through both casts, which is what Complete
// looks for.
template <class Function>
Function Resolve(HMODULE module, const char* name)
{
    // Through void(*)() because FARPROC's own type matches none of the exports.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

struct StandInLibrary {
    StandInLibrary()
        : module(LoadLibraryW((ExecutableFolder() + L"kelvoraDll.dll").c_str())),
          get(Resolve<decltype(get)>(module, "GetKelvoraModule")),
          release(Resolve<decltype(release)>(module, "ReleaseKelvoraModule")),
          reset(Resolve<decltype(reset)>(module, "KelvoraStandIn_Reset")),
          setAnswer(Resolve<decltype(setAnswer)>(module, "KelvoraStandIn_SetAnswer")),
          setModuleAvailable(Resolve<decltype(setModuleAvailable)>(module, "KelvoraStandIn_SetModuleAvailable")),
          callCount(Resolve<decltype(callCount)>(module, "KelvoraStandIn_CallCount")),
          getCall(Resolve<decltype(getCall)>(module, "KelvoraStandIn_GetCall")),
          liveComponents(Resolve<decltype(liveComponents)>(module, "KelvoraStandIn_LiveComponents")),
          attachedWindow(Resolve<decltype(attachedWindow)>(module, "KelvoraStandIn_AttachedWindow")),
          sendMessage(Resolve<decltype(sendMessage)>(module, "KelvoraStandIn_SendMessage")),
          sendHoldingMouse(Resolve<decltype(sendHoldingMouse)>(module, "KelvoraStandIn_SendHoldingMouse")),
          controlWindow(Resolve<decltype(controlWindow)>(module, "KelvoraStandIn_ControlWindow")),
          lastInput(Resolve<decltype(lastInput)>(module, "KelvoraStandIn_LastInput"))
    {
    }

    bool Complete() const
    {
        return get && release && reset && setAnswer && setModuleAvailable && callCount && getCall &&
               liveComponents && attachedWindow && sendMessage && sendHoldingMouse && controlWindow && lastInput;
    }

    HMODULE module;
    decltype(&GetKelvoraModule) get;
    decltype(&ReleaseKelvoraModule) release;
    decltype(&KelvoraStandIn_Reset) reset;
    decltype(&KelvoraStandIn_SetAnswer) setAnswer;
    decltype(&KelvoraStandIn_SetModuleAvailable) setModuleAvailable;
    decltype(&KelvoraStandIn_CallCount) callCount;
    decltype(&KelvoraStandIn_GetCall) getCall;
    decltype(&KelvoraStandIn_LiveComponents) liveComponents;
    decltype(&KelvoraStandIn_AttachedWindow) attachedWindow;
    decltype(&KelvoraStandIn_SendMessage) sendMessage;
    decltype(&KelvoraStandIn_SendHoldingMouse) sendHoldingMouse;
    decltype(&KelvoraStandIn_ControlWindow) controlWindow;
    decltype(&KelvoraStandIn_LastInput) lastInput;
};

// Loads the DLL on first use and shares it between tests. The DLL's own state is therefore shared
// as well, which is why the fixture resets it.
const StandInLibrary& Library()
{
    static const StandInLibrary library;
    return library;
}

// Gives each test one live component and an empty record, and releases the component afterwards so
// that live counts start afresh.
class StandInTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here leaves SetUp, and GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_NE(lib.module, nullptr);
        ASSERT_TRUE(lib.Complete()) << "an export is missing or decorated";
        // Comes before get because an earlier test may have left the module unavailable, and get
        // would then answer null.
        lib.reset();
        component = lib.get();
        ASSERT_NE(component, nullptr);
        // Drops the record of the get above, so that a test's own first call has index 0. The
        // component stays live.
        lib.reset();
    }

    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when some of these pointers may be null.
        if (!lib.Complete())
            return;
        if (component)
            lib.release(component);
        // Comes after the release, whose own record would otherwise remain.
        lib.reset();
    }

    KelvoraStandInCall Call(int index) const
    {
        KelvoraStandInCall call;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(lib.getCall(index, &call), 1) << "no call " << index;
        return call;
    }

    // Also checks that nothing else was recorded since the last reset, so an operation that
    // recorded itself twice would be noticed.
    KelvoraStandInCall OnlyCall() const
    {
        EXPECT_EQ(lib.callCount(), 1);
        return Call(0);
    }

    const StandInLibrary& lib = Library();
    TimelineComponent* component = nullptr;
};

// GCC's pointers to virtual members hold 1 + the byte offset of the vtable
// entry, which tells where the declaration put an operation.
template <class Member>
int DeclaredSlot(Member member)
{
    // The layout assumed is two words: the function pointer or vtable offset, then the adjustment
    // of this. Another size means the arithmetic below does not apply.
    static_assert(sizeof(Member) == 2 * sizeof(uintptr_t), "unexpected member pointer layout");
    uintptr_t words[2];
    memcpy(words, &member, sizeof words);
    // With 4-byte pointers slot 3 lies at byte 12 and is held as 13, so (13 - 1) / 4 gives 3.
    return static_cast<int>((words[0] - 1) / sizeof(void*));
}

// These four build expected values with the unused fields at 0 or null, because the slot test
// compares kind, intValue and window for every value.
KelvoraStandInValue Int(int32_t value) { return {KelvoraValueInt, value, nullptr}; }
KelvoraStandInValue Bool(bool value) { return {KelvoraValueBool, value ? 1 : 0, nullptr}; }
KelvoraStandInValue Text() { return {KelvoraValueText, 0, nullptr}; }
KelvoraStandInValue Window(HWND window) { return {KelvoraValueWindow, 0, window}; }

// No real window is needed where this is used: AttachWindow keeps and records the handle without
// sending it anything.
const HWND someWindow = reinterpret_cast<HWND>(0x1234);

// One row of the slot test. slot is the position written by hand, declaredSlot the one worked out
// from the interface header. call is a plain function pointer, so the lambdas in the table cannot
// capture anything. A null text means that the operation takes none.
struct SlotCase {
    int slot;
    const char* operation;
    int declaredSlot;
    void (*call)(TimelineComponent*);
    std::vector<KelvoraStandInValue> values;
    const char* text;
    const char* description;
};

// Checks the binary interface from both sides: the header must declare each operation at its slot,
// and the call through that slot must arrive in the DLL under the right name with its arguments in
// order.
TEST_F(StandInTest, EverySlotRecordsItsOperationAndArguments)
{
    // A new operation needs a row here. The arguments are chosen to show mistakes: negative
    // numbers and both int limits for sign and width, and differing values where swapped arguments
    // should be noticed.
    const SlotCase cases[] = {
        {0, "Reserved0", DeclaredSlot(&TimelineComponent::Reserved0),
         [](TimelineComponent* c) { c->Reserved0(); }, {}, nullptr, "Reserved0()"},
        {1, "AttachWindow", DeclaredSlot(&TimelineComponent::AttachWindow),
         [](TimelineComponent* c) { c->AttachWindow(someWindow, 4, 4); },
         {Window(someWindow), Int(4), Int(4)}, nullptr, "AttachWindow(window, 4, 4)"},
        {2, "ResizeToWindow", DeclaredSlot(&TimelineComponent::ResizeToWindow),
         [](TimelineComponent* c) { c->ResizeToWindow(); }, {}, nullptr, "ResizeToWindow()"},
        {3, "EnableBackUpTimeSelect", DeclaredSlot(&TimelineComponent::EnableBackUpTimeSelect),
         [](TimelineComponent* c) { c->EnableBackUpTimeSelect(2, false); },
         {Int(2), Bool(false)}, nullptr, "EnableBackUpTimeSelect(2, false)"},
        {4, "SetTimeCursorEnable", DeclaredSlot(&TimelineComponent::SetTimeCursorEnable),
         [](TimelineComponent* c) { c->SetTimeCursorEnable(-5, true); },
         {Int(-5), Bool(true)}, nullptr, "SetTimeCursorEnable(-5, true)"},
        {5, "EnlargeAxes", DeclaredSlot(&TimelineComponent::EnlargeAxes),
         [](TimelineComponent* c) { c->EnlargeAxes(1, 30); },
         {Int(1), Int(30)}, nullptr, "EnlargeAxes(1, 30)"},
        {6, "Reserved6", DeclaredSlot(&TimelineComponent::Reserved6),
         [](TimelineComponent* c) { c->Reserved6(); }, {}, nullptr, "Reserved6()"},
        {7, "AddRecordInfo", DeclaredSlot(&TimelineComponent::AddRecordInfo),
         [](TimelineComponent* c) { c->AddRecordInfo(-1, "abc"); },
         {Int(-1), Text()}, "abc", "AddRecordInfo(-1, \"abc\")"},
        {8, "ClearRecordInfo", DeclaredSlot(&TimelineComponent::ClearRecordInfo),
         [](TimelineComponent* c) { c->ClearRecordInfo(7); }, {Int(7)}, nullptr, "ClearRecordInfo(7)"},
        {9, "ClearAllAxesRecordInfo", DeclaredSlot(&TimelineComponent::ClearAllAxesRecordInfo),
         [](TimelineComponent* c) { c->ClearAllAxesRecordInfo(); }, {}, nullptr, "ClearAllAxesRecordInfo()"},
        {10, "MoveAxes", DeclaredSlot(&TimelineComponent::MoveAxes),
         [](TimelineComponent* c) { c->MoveAxes(3); }, {Int(3)}, nullptr, "MoveAxes(3)"},
        {11, "SetNetPlayTime", DeclaredSlot(&TimelineComponent::SetNetPlayTime),
         [](TimelineComponent* c) { c->SetNetPlayTime("2024-01-02 03:04:05", 9); },
         {Text(), Int(9)}, "2024-01-02 03:04:05", "SetNetPlayTime(\"2024-01-02 03:04:05\", 9)"},
        {12, "SetShowType", DeclaredSlot(&TimelineComponent::SetShowType),
         [](TimelineComponent* c) { c->SetShowType(2); }, {Int(2)}, nullptr, "SetShowType(2)"},
        {13, "SetAxesShowNumber", DeclaredSlot(&TimelineComponent::SetAxesShowNumber),
         [](TimelineComponent* c) { c->SetAxesShowNumber(4); }, {Int(4)}, nullptr, "SetAxesShowNumber(4)"},
        {14, "SetSelectionByTime", DeclaredSlot(&TimelineComponent::SetSelectionByTime),
         [](TimelineComponent* c) { c->SetSelectionByTime(1, true, 2); },
         {Int(1), Bool(true), Int(2)}, nullptr, "SetSelectionByTime(1, true, 2)"},
        {15, "SetSearchBeginTime", DeclaredSlot(&TimelineComponent::SetSearchBeginTime),
         [](TimelineComponent* c) { c->SetSearchBeginTime("10:00:00", false); },
         {Text(), Bool(false)}, "10:00:00", "SetSearchBeginTime(\"10:00:00\", false)"},
        {16, "ShowSecAxes", DeclaredSlot(&TimelineComponent::ShowSecAxes),
         [](TimelineComponent* c) { c->ShowSecAxes(true); }, {Bool(true)}, nullptr, "ShowSecAxes(true)"},
        {17, "Reserved17", DeclaredSlot(&TimelineComponent::Reserved17),
         [](TimelineComponent* c) { c->Reserved17(); }, {}, nullptr, "Reserved17()"},
        {18, "SetUI", DeclaredSlot(&TimelineComponent::SetUI),
         [](TimelineComponent* c) { c->SetUI("{\"a\":1}"); },
         {Text()}, "{\"a\":1}", "SetUI(\"{\\x22a\\x22:1}\")"},
        {19, "SetAxesSectionParam", DeclaredSlot(&TimelineComponent::SetAxesSectionParam),
         [](TimelineComponent* c) { c->SetAxesSectionParam(true, INT32_MIN, INT32_MAX); },
         {Bool(true), Int(INT32_MIN), Int(INT32_MAX)}, nullptr,
         "SetAxesSectionParam(true, -2147483648, 2147483647)"},
        {20, "SetProtolForWeb", DeclaredSlot(&TimelineComponent::SetProtolForWeb),
         [](TimelineComponent* c) { c->SetProtolForWeb("ws://h/\xc3\xa9"); },
         {Text()}, "ws://h/\xc3\xa9", "SetProtolForWeb(\"ws://h/\\xc3\\xa9\")"},
    };

    for (const SlotCase& row : cases) {
        SCOPED_TRACE(row.operation);
        // Fails when the header's order changed, even if the DLL was built from the same changed
        // header and the call itself still works.
        EXPECT_EQ(row.declaredSlot, row.slot) << "declared in the wrong place";
        // Each row starts from an empty record, which OnlyCall depends on.
        lib.reset();
        row.call(component);
        KelvoraStandInCall call = OnlyCall();
        EXPECT_STREQ(call.operation, row.operation);
        EXPECT_EQ(call.slot, row.slot);
        // The recorded address must equal the pointer the caller holds, so tests can match calls
        // to components.
        EXPECT_EQ(call.component, component);
        // ASSERT, because the loop below indexes the recorded values by the expected count.
        ASSERT_EQ(call.valueCount, static_cast<int32_t>(row.values.size()));
        for (size_t i = 0; i < row.values.size(); ++i) {
            EXPECT_EQ(call.values[i].kind, row.values[i].kind) << "value " << i;
            EXPECT_EQ(call.values[i].intValue, row.values[i].intValue) << "value " << i;
            EXPECT_EQ(call.values[i].window, row.values[i].window) << "value " << i;
        }
        EXPECT_EQ(call.hasText, row.text ? 1 : 0);
        if (row.text) {
            EXPECT_STREQ(call.text, row.text);
            // The text pointer is compared as content, and the length separately, since the length
            // is kept even when the text is cut.
            EXPECT_EQ(call.textLength, strlen(row.text));
        }
        EXPECT_STREQ(call.description, row.description);
    }
}

// Escaping belongs to the description alone: the text field must still hold the original bytes.
TEST_F(StandInTest, DescriptionsEscapeQuotesBackslashesAndNonPrintableBytes)
{
    // Space and ~ are the two ends of printable ASCII and stay as they are, while \\x1f and \\x7f
    // just outside them are escaped. The quote and the backslash are printable but escaped too, so
    // a\"b\\c is written a\\x22b\\x5cc. UTF-8 is escaped byte by byte.
    const struct {
        const char* text;
        const char* description;
    } cases[] = {
        {"", "SetUI(\"\")"},
        {" ~az09", "SetUI(\" ~az09\")"},
        {"a\"b\\c", "SetUI(\"a\\x22b\\x5cc\")"},
        {"\x01\t\n\x1f\x7f", "SetUI(\"\\x01\\x09\\x0a\\x1f\\x7f\")"},
        {"\xe6\x97\xb6\xff", "SetUI(\"\\xe6\\x97\\xb6\\xff\")"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.description);
        lib.reset();
        component->SetUI(row.text);
        KelvoraStandInCall call = OnlyCall();
        EXPECT_STREQ(call.text, row.text);
        EXPECT_STREQ(call.description, row.description);
    }
}

TEST_F(StandInTest, TextLongerThanTheRecordIsCutButItsLengthKept)
{
    // 2 * 4096 = 8192 characters, too long for the text field and for the description field.
    const std::string text(2 * KelvoraStandInMaxText, 'x');
    component->AddRecordInfo(1, text.c_str());
    KelvoraStandInCall call = OnlyCall();
    EXPECT_EQ(call.textLength, text.size());
    // The field has 4097 bytes, so 4096 characters and the terminator remain.
    EXPECT_EQ(std::string(call.text), text.substr(0, KelvoraStandInMaxText));
    const std::string description = call.description;
    // The field has 4096 + 128 = 4224 bytes, so a cut description is 4223 characters long and
    // fills it up to the terminator.
    EXPECT_EQ(description.size(), sizeof call.description - 1);
    // rfind with position 0 can match at the very start or not at all, so this tests the beginning
    // of the description.
    EXPECT_EQ(description.rfind("AddRecordInfo(1, \"xxx", 0), 0u);
}

TEST_F(StandInTest, BoolAnswersFollowTheChoiceForTheirOwnOperationOnly)
{
    const struct {
        const char* operation;
        bool (*call)(TimelineComponent*);
    } cases[] = {
        {"EnableBackUpTimeSelect", [](TimelineComponent* c) { return c->EnableBackUpTimeSelect(1, true); }},
        {"SetTimeCursorEnable", [](TimelineComponent* c) { return c->SetTimeCursorEnable(1, true); }},
        {"SetSearchBeginTime", [](TimelineComponent* c) { return c->SetSearchBeginTime("t", true); }},
        {"SetAxesSectionParam", [](TimelineComponent* c) { return c->SetAxesSectionParam(true, 1, 2); }},
        {"SetProtolForWeb", [](TimelineComponent* c) { return c->SetProtolForWeb("p"); }},
    };
    // Each operation in turn is set to false while the other four are expected to stay true, which
    // would reveal answers shared between operations.
    for (const auto& chosen : cases) {
        SCOPED_TRACE(chosen.operation);
        ASSERT_EQ(lib.setAnswer(chosen.operation, 0), 1);
        // Both references point into the same array, so comparing addresses tells whether this row
        // is the chosen one: false is expected for it, true for the rest.
        for (const auto& row : cases)
            EXPECT_EQ(row.call(component), &row != &chosen) << row.operation;
        ASSERT_EQ(lib.setAnswer(chosen.operation, 1), 1);
        EXPECT_TRUE(chosen.call(component));
        // Set to false once more, so that the true after reset can come from nothing but the
        // reset.
        ASSERT_EQ(lib.setAnswer(chosen.operation, 0), 1);
        lib.reset();
        EXPECT_TRUE(chosen.call(component)) << "Reset keeps a chosen answer";
    }
}

TEST_F(StandInTest, SetAnswerRefusesOperationsWithoutABoolAnswer)
{
    EXPECT_EQ(lib.setAnswer("MoveAxes", 0), 0);
    // Differs from a valid name just in its first letter: names are matched with case.
    EXPECT_EQ(lib.setAnswer("setProtolForWeb", 0), 0);
    EXPECT_EQ(lib.setAnswer(nullptr, 0), 0);
}

TEST_F(StandInTest, GetAndReleaseAreRecordedWithTheirComponent)
{
    // The fixture already holds one component, so this makes two live ones.
    TimelineComponent* second = lib.get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, component);
    EXPECT_EQ(lib.liveComponents(), 2);
    EXPECT_EQ(lib.release(second), 1);
    EXPECT_EQ(lib.liveComponents(), 1);
    // The pointer is stale by now. The library looks it up by address and refuses it without
    // touching the object.
    EXPECT_EQ(lib.release(second), 0) << "a second release of the same component";
    EXPECT_EQ(lib.release(nullptr), 0);
    EXPECT_EQ(lib.liveComponents(), 1);

    // The component field keeps the pointer as it was given, even a stale one; the word in the
    // description tells whether it was live at that moment. GetKelvoraModule shows its component
    // in the field alone.
    const struct {
        void* component;
        const char* description;
    } expected[] = {
        {second, "GetKelvoraModule()"},
        {second, "ReleaseKelvoraModule(component)"},
        {second, "ReleaseKelvoraModule(unknown)"},
        {nullptr, "ReleaseKelvoraModule(null)"},
    };
    // One get and three releases. The fixture's own get is not among them, as SetUp reset the
    // record after it.
    ASSERT_EQ(lib.callCount(), 4);
    for (int i = 0; i < 4; ++i) {
        KelvoraStandInCall call = Call(i);
        EXPECT_EQ(call.slot, -1) << i;
        EXPECT_EQ(call.component, expected[i].component) << i;
        EXPECT_EQ(call.valueCount, 0) << i;
        EXPECT_STREQ(call.description, expected[i].description) << i;
    }
    EXPECT_STREQ(Call(0).operation, "GetKelvoraModule");
    EXPECT_STREQ(Call(1).operation, "ReleaseKelvoraModule");
}

TEST_F(StandInTest, UnavailableModuleAnswersNullUntilRestoredOrReset)
{
    lib.setModuleAvailable(0);
    EXPECT_EQ(lib.get(), nullptr);
    KelvoraStandInCall call = OnlyCall();
    EXPECT_STREQ(call.operation, "GetKelvoraModule");
    EXPECT_EQ(call.component, nullptr);
    // The fixture's component is still live, and the refused get added none.
    EXPECT_EQ(lib.liveComponents(), 1);

    lib.setModuleAvailable(1);
    TimelineComponent* restored = lib.get();
    EXPECT_NE(restored, nullptr);
    lib.release(restored);

    // The second half checks that Reset alone makes the module available again, without
    // setModuleAvailable(1).
    lib.setModuleAvailable(0);
    lib.reset();
    restored = lib.get();
    EXPECT_NE(restored, nullptr);
    lib.release(restored);
}

TEST_F(StandInTest, ResetForgetsCallsButKeepsComponentsAlive)
{
    component->MoveAxes(1);
    lib.reset();
    EXPECT_EQ(lib.callCount(), 0);
    EXPECT_EQ(lib.liveComponents(), 1);
    KelvoraStandInCall call;
    // The index must be refused once the record is empty, though it was valid before the reset.
    EXPECT_EQ(lib.getCall(0, &call), 0);
    EXPECT_EQ(lib.getCall(-1, &call), 0);
}

// What the test window received of the component's messages.
struct Received {
    // Filled by TestWindowProc. first and second stay 0 except for WM_USER + 103, the message
    // whose lParam points at two integers.
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int32_t first;
    int32_t second;
};
// A global because the window procedure is a plain callback with no access to the fixture.
Received received;

// Not zero, so it can be told from the 0 that the library answers when nothing was sent.
const LRESULT windowAnswer = 0x5a;

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Everything else, including the messages Windows sends while creating a window, needs the
    // default handling; otherwise CreateWindowA would fail.
    if (message < WM_USER + 100 || message > WM_USER + 103)
        return DefWindowProcA(window, message, wParam, lParam);
    received = {window, message, wParam, lParam, 0, 0};
    if (message == WM_USER + 103) {
        // The integers are copied out now because the sender's array is gone once the send
        // returns.
        const int32_t* integers = reinterpret_cast<const int32_t*>(lParam);
        received.first = integers[0];
        received.second = integers[1];
    }
    return windowAnswer;
}

// Adds two real windows to the fixture, for the tests in which messages have to arrive somewhere.
class AttachedWindowTest : public StandInTest {
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KelvoraStandInTestWindow";
        // The class stays registered for the rest of the process, so in later tests this call
        // fails and the class from the first one is used. That is why its result is not checked.
        RegisterClassA(&windowClass);
        for (HWND& window : windows) {
            window = CreateWindowA("KelvoraStandInTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                   nullptr, nullptr, windowClass.hInstance, nullptr);
            ASSERT_NE(window, nullptr);
        }
        // Clears what an earlier test received, so that a message of 0 means that nothing has
        // arrived.
        received = {};
    }

    void TearDown() override
    {
        // The windows go first, then the base class releases the component, which does not use its
        // window when deleted.
        for (HWND window : windows)
            DestroyWindow(window);
        StandInTest::TearDown();
    }

    // Two, so that a test can tell which component's window got the message. Entries stay null if
    // SetUp stops early.
    HWND windows[2] = {};
};

TEST_F(AttachedWindowTest, HoldingMouseLParamPointsAtTheTwoIntegers)
{
    component->AttachWindow(windows[0], 4, 4);
    // Getting windowAnswer back shows that the window procedure's result passes through both
    // control functions unchanged.
    EXPECT_EQ(lib.sendHoldingMouse(component, 59, 12, -7), windowAnswer);
    EXPECT_EQ(received.window, windows[0]);
    EXPECT_EQ(received.message, static_cast<UINT>(WM_USER + 103));
    EXPECT_EQ(received.wParam, 59u);
    EXPECT_EQ(received.first, 12);
    EXPECT_EQ(received.second, -7);
}

TEST_F(AttachedWindowTest, SendMessagePassesWParamAndLParamUnchanged)
{
    component->AttachWindow(windows[0], 4, 4);
    // The largest 32-bit unsigned value and the smallest signed one would show a cut or a changed
    // sign on the way.
    EXPECT_EQ(lib.sendMessage(component, WM_USER + 100, 4294967295u, INT32_MIN), windowAnswer);
    EXPECT_EQ(received.message, static_cast<UINT>(WM_USER + 100));
    EXPECT_EQ(received.wParam, 4294967295u);
    EXPECT_EQ(received.lParam, INT32_MIN);
}

TEST_F(AttachedWindowTest, NullComponentMeansTheLiveOneAttachedLast)
{
    TimelineComponent* second = lib.get();
    ASSERT_NE(second, nullptr);
    second->AttachWindow(windows[1], 4, 4);
    // Attached after second although it was created first, so the answer below must come from the
    // attach order and not from the order of the live list.
    component->AttachWindow(windows[0], 4, 4);
    EXPECT_EQ(lib.attachedWindow(nullptr), windows[0]);
    EXPECT_EQ(lib.attachedWindow(second), windows[1]);

    // Attaching to the same window again still counts as the latest attach, so second moves ahead
    // of component.
    second->AttachWindow(windows[1], 4, 4);
    EXPECT_EQ(lib.attachedWindow(nullptr), windows[1]);
    lib.sendMessage(nullptr, WM_USER + 101, 1, 2);
    EXPECT_EQ(received.window, windows[1]);

    lib.release(second);
    // second is a stale address here, and a released component has no window to report.
    EXPECT_EQ(lib.attachedWindow(second), nullptr);
    // With second gone, the most recently attached among the remaining live components is the
    // fixture's own.
    EXPECT_EQ(lib.attachedWindow(nullptr), windows[0]);
    lib.sendHoldingMouse(nullptr, 1, 2, 3);
    EXPECT_EQ(received.window, windows[0]);
}

TEST_F(AttachedWindowTest, NothingIsSentWithoutAnAttachedWindow)
{
    // The component is live but was not attached, so neither its address nor null finds a window.
    EXPECT_EQ(lib.attachedWindow(component), nullptr);
    EXPECT_EQ(lib.attachedWindow(nullptr), nullptr);
    EXPECT_EQ(lib.sendMessage(component, WM_USER + 102, 1, 2), 0);
    EXPECT_EQ(lib.sendHoldingMouse(nullptr, 1, 2, 3), 0);
    // The windows exist, yet none of them may have been reached.
    EXPECT_EQ(received.message, 0u);
}

// What the component's window shows, read through WM_PRINTCLIENT into a
// bitmap of its size, as a picture of the control would show it.
class Picture {
public:
    Picture(HWND window, int width, int height)
        : dc(CreateCompatibleDC(nullptr)), width(width), height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<const uint32_t*>(bits);
        old = SelectObject(dc, bitmap);
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        GdiFlush();
    }
    ~Picture()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // As a COLORREF, 0x00BBGGRR.
    uint32_t At(int x, int y) const
    {
        uint32_t bgra = pixels[y * width + x];
        return ((bgra & 0xFF) << 16) | (bgra & 0xFF00) | ((bgra >> 16) & 0xFF);
    }

private:
    HDC dc;
    int width, height;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    const uint32_t* pixels = nullptr;
};

TEST_F(AttachedWindowTest, ItsWindowCoversTheAttachedOneAndShowsTheAxesTheSelectionAndTheLastClick)
{
    component->AttachWindow(windows[0], 4, 4);
    component->ResizeToWindow();
    HWND control = static_cast<HWND>(lib.controlWindow(component));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), windows[0]);
    RECT parent, own;
    GetClientRect(windows[0], &parent);
    GetClientRect(control, &own);
    EXPECT_EQ(own.right, parent.right);
    EXPECT_EQ(own.bottom, parent.bottom);
    const int width = own.right, height = own.bottom;
    ASSERT_GT(width, 40);
    ASSERT_GT(height, 30);

    component->SetAxesShowNumber(3);
    component->SetSelectionByTime(43200, true, 64800);  // noon to six: the middle to three quarters
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, height / 6));
    KelvoraStandInInput input = {};
    ASSERT_EQ(lib.lastInput(component, &input), 1);
    EXPECT_EQ(input.message, static_cast<uint32_t>(WM_LBUTTONDOWN));
    EXPECT_EQ(input.wParam, static_cast<uint32_t>(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(input.clickX, 10);
    EXPECT_EQ(input.clickY, height / 6);
    EXPECT_EQ(input.clicks, 1u);

    Picture picture(control, width, height);
    const int clear = width / 4;
    EXPECT_EQ(picture.At(clear, height / 6), KelvoraStandInEvenAxisColour) << "the first band";
    EXPECT_EQ(picture.At(clear, height / 2), KelvoraStandInOddAxisColour) << "the second band";
    EXPECT_EQ(picture.At(clear, height * 5 / 6), KelvoraStandInEvenAxisColour) << "the third band";
    EXPECT_EQ(picture.At(width * 5 / 8, height / 2), KelvoraStandInSelectionColour);
    EXPECT_EQ(picture.At(width * 7 / 8, height / 2), KelvoraStandInOddAxisColour) << "past the selection";
    EXPECT_EQ(picture.At(10, height / 6), KelvoraStandInMarkColour);
    EXPECT_EQ(picture.At(10 + 2, height / 6 + 2), KelvoraStandInMarkColour) << "the mark is 5 by 5";
    EXPECT_EQ(picture.At(10 + 3, height / 6), KelvoraStandInEvenAxisColour);

    lib.release(component);
    component = nullptr;
    EXPECT_FALSE(IsWindow(control)) << "giving the component back destroys its window";
}

// Checks the DLL variants used to try out a library that lacks an export. It needs no component,
// so it does without the fixture.
TEST(KelvoraVariants, EachLacksOneOfTheTwoFunctions)
{
    const struct {
        const wchar_t* path;
        const char* present;
        const char* missing;
    } cases[] = {
        {L"variants\\no-release\\kelvoraDll.dll", "GetKelvoraModule", "ReleaseKelvoraModule"},
        {L"variants\\no-get\\kelvoraDll.dll", "ReleaseKelvoraModule", "GetKelvoraModule"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.present);
        // The variants share the main DLL's file name, so the full path is what selects the right
        // file.
        HMODULE module = LoadLibraryW((ExecutableFolder() + row.path).c_str());
        ASSERT_NE(module, nullptr);
        // Equal handles would mean that the main DLL was examined again instead of the variant.
        EXPECT_NE(module, Library().module);
        EXPECT_NE(GetProcAddress(module, row.present), nullptr);
        EXPECT_EQ(GetProcAddress(module, row.missing), nullptr);
        // The variants do not carry the control interface either, so they cannot be steered or
        // read like the main DLL.
        EXPECT_EQ(GetProcAddress(module, "KelvoraStandIn_Reset"), nullptr);
        FreeLibrary(module);
    }
}

}
