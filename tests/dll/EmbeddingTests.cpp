// Embeddings as the page host makes them for a page's elements: the window
// the plug-in is given, and what a page that makes and removes many of them
// leaves behind.
#include "PluginFixture.h"

#include <windows.h>

namespace dlltests {
namespace {

using namespace host;

class Embeddings : public PluginTest {
protected:
    std::unique_ptr<Embedding> Sized(int width, int height) {
        std::unique_ptr<Embedding> made(new Embedding(Plugin(), browser, {}, width, height));
        EXPECT_EQ(made->NewAnswer(), NPERR_NO_ERROR);
        return made;
    }
};

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
    ++*reinterpret_cast<unsigned*>(count);
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

// Every window of this thread, children included.
unsigned WindowsOfThisThread() {
    unsigned count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

unsigned HandlesOfThisProcess() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

TEST_F(Embeddings, ThePluginGetsExactlyTheClientSizeThePageAsked) {
    struct Case {
        int width, height;
    } cases[] = {{100, 10}, {1, 1}, {50, 10}, {800, 120}, {0, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<Embedding> embedded = Sized(c.width, c.height);
        ASSERT_EQ(embedded->SetWindow(), NPERR_NO_ERROR);
        EXPECT_EQ(embedded->WindowWidth(), static_cast<uint32_t>(c.width));
        EXPECT_EQ(embedded->WindowHeight(), static_cast<uint32_t>(c.height));
        embedded->Resize(c.height, c.width);
        EXPECT_EQ(embedded->WindowWidth(), static_cast<uint32_t>(c.height)) << c.width << "x" << c.height;
        EXPECT_EQ(embedded->WindowHeight(), static_cast<uint32_t>(c.width)) << c.width << "x" << c.height;
    }
}

// The page host keeps each destroyed embedding, so that its NPP stays
// inaccessible; its window it gives back. A few hundred cycles show a leak of
// one window or handle a cycle as plainly as thousands would.
TEST_F(Embeddings, HundredsMadeAndDestroyedLeaveNoWindowOrHandleBehind) {
    std::vector<std::unique_ptr<Embedding>> destroyed;
    auto cycle = [&] {
        std::unique_ptr<Embedding> embedded = Sized(300, 150);
        ASSERT_EQ(embedded->SetWindow(), NPERR_NO_ERROR);
        ASSERT_NE(embedded->Window().Handle(), nullptr);
        ASSERT_EQ(embedded->Destroy(), NPERR_NO_ERROR);
        embedded->CloseWindow();
        EXPECT_EQ(embedded->Window().Handle(), nullptr);
        destroyed.push_back(std::move(embedded));
        // The stand-in's record of the component's calls is the test's, not
        // the host's, and holds kilobytes a call.
        KelvoraStandIn_Reset();
    };
    cycle();
    unsigned windows = WindowsOfThisThread();
    unsigned handles = HandlesOfThisProcess();
    for (int i = 0; i < 300 && !HasFatalFailure(); ++i)
        cycle();
    EXPECT_EQ(WindowsOfThisThread(), windows);
    EXPECT_EQ(HandlesOfThisProcess(), handles);
}

}  // namespace
}  // namespace dlltests
