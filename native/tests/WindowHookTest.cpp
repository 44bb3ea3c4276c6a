// A window that cannot keep the procedure the plug-in would replace: the
// embedding fails as it does without a component, and leaves neither the
// component nor any part of the hook behind.
#include <WindowTableControl.h>

#include "PluginHarness.h"
#include "relay/PluginWindowProc.h"

namespace {

class WindowHook : public PluginHarness {};

TEST_F(WindowHook, WindowThatCannotKeepItsFormerProcedureIsNotTaken) {
    const NPPluginFuncs table = PluginTable();
    NPWindow npWindow = {};
    npWindow.window = window.Handle();
    npWindow.type = NPWindowTypeWindow;
    const HWND handle = window.Handle();

    RefuseWindowProperties(handle, true);
    EXPECT_EQ(NPERR_MODULE_LOAD_FAILED_ERROR, table.setwindow(&npp, &npWindow));
    EXPECT_EQ(nullptr, npp.pdata);
    instance = nullptr;  // NPP_SetWindow deleted it
    EXPECT_EQ((std::vector<std::string>{"GetComponent()", "AttachWindow(window, 4, 4)", "ResizeToWindow()",
                                        "ReleaseComponent()"}),
              ComponentCalls());
    EXPECT_TRUE(components.calls.back().ownModuleState);
    EXPECT_TRUE(components.live.empty()) << "the component was given back";
    EXPECT_EQ(reinterpret_cast<LONG>(window.OwnProcedure()), GetWindowLongA(handle, GWL_WNDPROC));
    EXPECT_EQ(0, GetWindowLongA(handle, GWL_USERDATA));
    EXPECT_EQ(nullptr, GetPropA(handle, kFormerProcedureProperty));
    SendMessageA(handle, WM_USER + 99, 0, 0);
    EXPECT_EQ(1, window.Received(WM_USER + 99));

    // Once the window keeps properties again, a new embedding takes it.
    RefuseWindowProperties(handle, false);
    instance = new PluginInstance(&npp, components);
    npp.pdata = static_cast<PluginInstanceBase*>(instance);
    EXPECT_EQ(NPERR_NO_ERROR, table.setwindow(&npp, &npWindow));
    EXPECT_EQ(reinterpret_cast<LONG>(PluginWindowProc), GetWindowLongA(handle, GWL_WNDPROC));
    Destroy();
    EXPECT_EQ(reinterpret_cast<LONG>(window.OwnProcedure()), GetWindowLongA(handle, GWL_WNDPROC));
}

}  // namespace
