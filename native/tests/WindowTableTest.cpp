// The window layer as the plug-in relies on it: procedures and user data
// swapped with the former value answered, messages reaching the current
// procedure, properties kept per window, and destruction.
#include <WindowTableControl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

// The arguments of one call to Recording, kept so that a test can check them after the send
// returns.
struct Delivery {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Shared by all tests here, since a window procedure has no other way to reach the running test;
// the fixture empties it for each one.
std::vector<Delivery> delivered;

// The answer depends on the message: WM_USER (1024) gives 2024. That tells it from the -7 of Other
// and from the 0 of DefWindowProcA or a destroyed window.
LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    delivered.push_back({window, message, wParam, lParam});
    return static_cast<LRESULT>(message) + 1000;
}

LRESULT CALLBACK Other(HWND, UINT, WPARAM, LPARAM) { return -7; }

// The static's initializer runs once, so the class is registered a single time however many
// windows the tests create. The name is a literal and outlives the lambda.
const char* RecordingClass() {
    static const char* name = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Recording;
        windowClass.lpszClassName = "WindowTableTest";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

// Gives each test a fresh 200 by 100 window whose procedure is Recording, with an empty record of
// deliveries. Messages sent when the destructor destroys the window stay in the record until the
// next test's constructor clears it.
class WindowTable : public ::testing::Test {
protected:
    WindowTable()
        : window(CreateWindowA(RecordingClass(), "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr)) {
        delivered.clear();
    }
    ~WindowTable() override { DestroyWindow(window); }

    HWND window;
};

TEST_F(WindowTable, ClassesAreRegisteredOnceAndNeededForWindows) {
    ASSERT_NE(nullptr, window);
    WNDCLASSA again = {};
    again.lpfnWndProc = Other;
    // Differs from the registered name only in case, so the registration must be refused with 0.
    again.lpszClassName = "WINDOWTABLETEST";
    EXPECT_EQ(0, RegisterClassA(&again)) << "class names compare without case";
    EXPECT_EQ(nullptr, CreateWindowA("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(reinterpret_cast<LONG>(Recording), GetWindowLongA(window, GWL_WNDPROC));
}

TEST_F(WindowTable, LongsAnswerTheFormerValue) {
    // The value needs 33 bits, so it comes back whole only if LONG is wider than 32 bits here, as
    // it must be to hold a 64-bit pointer.
    EXPECT_EQ(0, SetWindowLongA(window, GWL_USERDATA, 0x123456789));
    EXPECT_EQ(0x123456789, GetWindowLongA(window, GWL_USERDATA)) << "a pointer fits";
    EXPECT_EQ(0x123456789, SetWindowLongA(window, GWL_USERDATA, 5));
    EXPECT_EQ(reinterpret_cast<LONG>(Recording), SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(Other)));
    EXPECT_EQ(-7, SendMessageA(window, WM_USER, 0, 0)) << "messages reach the procedure now in place";
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(0, GetWindowLongA(window, -16)) << "other indexes hold nothing";
}

TEST_F(WindowTable, MessagesArriveWithTheirParametersAndAnswer) {
    // All bits set and a negative number would show any narrowing or lost sign on the way to the
    // procedure.
    EXPECT_EQ(WM_USER + 1000, SendMessageA(window, WM_USER, ~WPARAM(0), -2));
    // CallWindowProcA runs the procedure it is given, so this is the second delivery counted
    // below.
    EXPECT_EQ(WM_USER + 1 + 1000, CallWindowProcA(Recording, window, WM_USER + 1, 3, 4));
    ASSERT_EQ(2u, delivered.size());
    EXPECT_EQ(window, delivered[0].window);
    EXPECT_EQ(~WPARAM(0), delivered[0].wParam);
    EXPECT_EQ(-2, delivered[0].lParam);
    EXPECT_EQ(0, DefWindowProcA(window, WM_USER, 1, 2));
}

TEST_F(WindowTable, SizeChangesSendWmSize) {
    // The rows run in order on one window, each starting from the size the last one left. The
    // second repeats 300 by 150 and so sends nothing; the third names a new size, but SWP_NOSIZE
    // makes it count for nothing.
    const struct {
        int width, height;
        UINT flags;
        bool sends;
    } moves[] = {
        {300, 150, SWP_NOZORDER | SWP_NOMOVE, true},
        {300, 150, SWP_NOZORDER, false},
        {400, 50, SWP_NOSIZE, false},
        {0x12345, 7, 0, true},
    };
    for (const auto& move : moves) {
        delivered.clear();
        EXPECT_TRUE(SetWindowPos(window, nullptr, 1, 2, move.width, move.height, move.flags));
        ASSERT_EQ(move.sends ? 1u : 0u, delivered.size()) << move.width << "x" << move.height;
        if (!move.sends) continue;
        EXPECT_EQ(static_cast<UINT>(WM_SIZE), delivered[0].message);
        EXPECT_EQ(static_cast<WPARAM>(SIZE_RESTORED), delivered[0].wParam);
        // Height in the high 16 bits, width in the low 16, each cut to 16 bits: 0x12345 by 7
        // arrives as 0x72345.
        EXPECT_EQ((move.height & 0xffff) << 16 | (move.width & 0xffff), delivered[0].lParam);
    }
}

TEST_F(WindowTable, PropertiesArePerWindowAndNamedWithoutCase) {
    HWND second = CreateWindowA(RecordingClass(), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    int a = 0, b = 0;
    EXPECT_TRUE(SetPropA(window, "Former.Procedure", &a));
    EXPECT_TRUE(SetPropA(second, "Former.Procedure", &b));
    EXPECT_EQ(&a, GetPropA(window, "FORMER.procedure"));
    EXPECT_EQ(&b, GetPropA(second, "Former.Procedure"));
    // Only the whole name matches, not the beginning of one.
    EXPECT_EQ(nullptr, GetPropA(window, "Former"));
    EXPECT_EQ(&a, RemovePropA(window, "former.procedure"));
    EXPECT_EQ(nullptr, GetPropA(window, "Former.Procedure"));
    EXPECT_EQ(nullptr, RemovePropA(window, "Former.Procedure"));
    EXPECT_EQ(&b, GetPropA(second, "Former.Procedure"));

    // Refusal is set per window and can be lifted again; WindowHookTest relies on both to make an
    // embedding fail and then succeed.
    RefuseWindowProperties(second, true);
    EXPECT_FALSE(SetPropA(second, "Other", &a)) << "a window told to refuse keeps nothing";
    EXPECT_EQ(nullptr, GetPropA(second, "Other"));
    EXPECT_TRUE(SetPropA(window, "Other", &a)) << "only that window refuses";
    RefuseWindowProperties(second, false);
    EXPECT_TRUE(SetPropA(second, "Other", &a));
    DestroyWindow(second);
}

TEST_F(WindowTable, DestroyedWindowsGetTheirLastMessagesAndAreGone) {
    HWND doomed = CreateWindowA(RecordingClass(), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetPropA(doomed, "p", &delivered);
    SetWindowLongA(doomed, GWL_USERDATA, 9);
    EXPECT_TRUE(DestroyWindow(doomed));
    // The record was last cleared before this window was created, so a count of two also shows
    // that creating it and setting its property and user data delivered nothing.
    ASSERT_EQ(2u, delivered.size());
    EXPECT_EQ(static_cast<UINT>(WM_DESTROY), delivered[0].message);
    EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), delivered[1].message);

    // From here on the handle is stale: each call must answer zero, null or false, and none may
    // reach Recording.
    delivered.clear();
    EXPECT_FALSE(DestroyWindow(doomed));
    EXPECT_EQ(0, SendMessageA(doomed, WM_USER, 0, 0));
    EXPECT_EQ(0, GetWindowLongA(doomed, GWL_USERDATA));
    EXPECT_EQ(0, SetWindowLongA(doomed, GWL_USERDATA, 1));
    EXPECT_EQ(nullptr, GetPropA(doomed, "p"));
    EXPECT_FALSE(SetWindowPos(doomed, nullptr, 0, 0, 5, 5, 0));
    EXPECT_TRUE(delivered.empty());

    // Since a new window gets a different handle, a stale one kept somewhere cannot come to mean
    // another window.
    HWND next = CreateWindowA(RecordingClass(), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(doomed, next) << "a handle is never given out twice";
    DestroyWindow(next);
}

}  // namespace
