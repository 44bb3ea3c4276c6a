// An instance from its first window to its teardown: the component, the
// module state around library calls, and the window's procedure.
#include "PluginHarness.h"
#include "relay/PluginWindowProc.h"

namespace {

// Counts only WM_USER + 99, which the tests send by hand, so messages the system sends on its own
// cannot disturb the exact counts. It is global because a window procedure is given no test
// object; the test that uses it sets it to zero first.
int otherReceived = 0;
LRESULT CALLBACK otherProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 99) ++otherReceived;
    return DefWindowProcA(handle, message, wParam, lParam);
}

class Lifecycle : public PluginHarness {
protected:
    // This helper and the next read pointers back through a LONG, so the comparisons below hold
    // only in a 32-bit build.
    WNDPROC ProcedureOf(HWND handle) { return reinterpret_cast<WNDPROC>(GetWindowLongA(handle, GWL_WNDPROC)); }
    LONG UserDataOf(HWND handle) { return GetWindowLongA(handle, GWL_USERDATA); }
};

TEST_F(Lifecycle, InitAttachesAndSizesTheComponentUnderThePluginsModuleState) {
    ASSERT_TRUE(InitOnWindow());
    // The whole log is compared, so an extra call or another order fails too: the component must
    // have its window before it is told to size itself to it.
    EXPECT_EQ((std::vector<std::string>{"GetComponent()", "AttachWindow(window, 4, 4)", "ResizeToWindow()"}),
              ComponentCalls());
    for (const ComponentCall& call : components.calls) EXPECT_TRUE(call.ownModuleState) << call.description;
    EXPECT_EQ(window.Handle(), components.live.at(0)->attachedWindow);
    EXPECT_EQ(PluginWindowProc, ProcedureOf(window.Handle()));
    EXPECT_EQ(reinterpret_cast<LONG>(instance), UserDataOf(window.Handle()));
    EXPECT_TRUE(instance->IsInitialized());

    // The second Init still answers true but must add nothing to the log, which stays at the three
    // calls checked above.
    ASSERT_TRUE(InitOnWindow());
    EXPECT_EQ(3u, components.calls.size()) << "an initialised instance is initialised once";

    Destroy();
    EXPECT_EQ("ReleaseComponent()", ComponentCalls().back());
    EXPECT_TRUE(components.calls.back().ownModuleState);
    EXPECT_EQ(nullptr, CurrentModuleState()) << "the caller's state is restored";
}

TEST_F(Lifecycle, InitFailsWithoutWindowHandleOrComponent) {
    // With no handle, Init has to give up before it asks for a component, hence the empty log.
    NPWindow noHandle = {};
    EXPECT_FALSE(instance->Init(&noHandle));
    EXPECT_TRUE(components.calls.empty());

    components.available = false;
    EXPECT_FALSE(InitOnWindow());
    EXPECT_EQ(std::vector<std::string>{"GetComponent()"}, ComponentCalls());
    EXPECT_FALSE(instance->IsInitialized());
    // When no component is to be had, the window must not be left with the plug-in's procedure,
    // since no initialised instance stands behind it.
    EXPECT_EQ(window.OwnProcedure(), ProcedureOf(window.Handle()));
    EXPECT_EQ(nullptr, CurrentModuleState());
}

TEST_F(Lifecycle, ShutdownOfAnUnusedInstanceTouchesNothing) {
    Destroy();
    EXPECT_TRUE(components.calls.empty());
    EXPECT_EQ(window.OwnProcedure(), ProcedureOf(window.Handle()));
}

TEST_F(Lifecycle, SizeChangesReachComponentThenFormerProcedure) {
    ASSERT_TRUE(InitOnWindow());
    // Creating the window may already have delivered WM_SIZE, so the test compares with the count
    // so far instead of with 1. The new 300 by 150 differs from the 200 by 100 of creation, which
    // makes the system send the message within SetWindowPos.
    const int before = window.Received(WM_SIZE);
    SetWindowPos(window.Handle(), nullptr, 0, 0, 300, 150, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ("ResizeToWindow()", ComponentCalls().back());
    EXPECT_EQ(before + 1, window.Received(WM_SIZE));
}

TEST_F(Lifecycle, AfterShutdownMessagesReachOnlyTheFormerProcedure) {
    ASSERT_TRUE(InitOnWindow());
    host::PageFunction f(browser);
    // A listener is registered first, so that the message sent after Destroy has a callback it
    // could wrongly reach.
    Register("BackUpBeginTimeChanged", f);
    Destroy();
    EXPECT_EQ(window.OwnProcedure(), ProcedureOf(window.Handle()));
    EXPECT_EQ(0, UserDataOf(window.Handle()));
    EXPECT_EQ(nullptr, GetPropA(window.Handle(), kFormerProcedureProperty));

    const size_t callsBefore = components.calls.size();
    SendMessageA(window.Handle(), WM_SIZE, 0, 0);
    SendMessageA(window.Handle(), WM_BACKUPBEGINTIMECHANGED, 1, 2);
    EXPECT_EQ(callsBefore, components.calls.size());
    EXPECT_EQ(1, window.Received(WM_BACKUPBEGINTIMECHANGED));
    EXPECT_EQ(0u, f.CallCount());
}

TEST_F(Lifecycle, ProcedureIsKeptPerWindow) {
    // A second window whose own procedure is another one.
    TestWindow second;
    otherReceived = 0;
    // The procedure is swapped before Init, so that otherProcedure is the one the plug-in finds
    // and has to restore.
    SetWindowLongA(second.Handle(), GWL_WNDPROC, reinterpret_cast<LONG>(otherProcedure));
    NPP_t secondNpp = {};
    PluginInstance secondInstance(&secondNpp, components);
    NPWindow secondWindow = {};
    secondWindow.window = second.Handle();

    ASSERT_TRUE(InitOnWindow());
    ASSERT_TRUE(secondInstance.Init(&secondWindow));
    SendMessageA(window.Handle(), WM_USER + 99, 0, 0);
    SendMessageA(second.Handle(), WM_USER + 99, 0, 0);
    // One message on each side shows that every window keeps its own former procedure. With a
    // single shared one, both messages would end in the same place and one count would stay at 0.
    EXPECT_EQ(1, window.Received(WM_USER + 99));
    EXPECT_EQ(1, otherReceived);

    secondInstance.Shutdown();
    EXPECT_EQ(otherProcedure, ProcedureOf(second.Handle()));
}

TEST_F(Lifecycle, SecondInstanceOnAnAlreadyHookedWindowDoesNotLoop) {
    ASSERT_TRUE(InitOnWindow());
    NPP_t otherNpp = {};
    PluginInstance other(&otherNpp, components);
    NPWindow sameWindow = {};
    sameWindow.window = window.Handle();
    // The window already runs PluginWindowProc here. If that were saved as the former procedure,
    // forwarding a message would call itself without end; the single count after the send shows
    // that the chain ends in the window's own procedure.
    ASSERT_TRUE(other.Init(&sameWindow));
    EXPECT_EQ(reinterpret_cast<LONG>(&other), UserDataOf(window.Handle()));

    SendMessageA(window.Handle(), WM_USER + 99, 0, 0);
    EXPECT_EQ(1, window.Received(WM_USER + 99));

    // The first instance goes; the window stays with the second.
    Destroy();
    // Shutdown of the first instance must see that the user data now names the other one and leave
    // the hook alone.
    EXPECT_EQ(PluginWindowProc, ProcedureOf(window.Handle()));
    EXPECT_EQ(reinterpret_cast<LONG>(&other), UserDataOf(window.Handle()));

    other.Shutdown();
    EXPECT_EQ(window.OwnProcedure(), ProcedureOf(window.Handle()));
    SendMessageA(window.Handle(), WM_USER + 99, 0, 0);
    // Two in total: one message passed on through the hook, and this one received directly after
    // the hook is gone.
    EXPECT_EQ(2, window.Received(WM_USER + 99));
}

}  // namespace
