// What the system would do to an embedding's stage and plug-in window: close
// them (WM_CLOSE, SC_CLOSE), run the window menu (SC_KEYMENU) and its
// commands (move, size, minimise, maximise, restore), sent to either window
// and made by the page's keys (Alt+F4, Alt+Space, Alt, F10). Neither window
// goes, moves, changes its size or state, or runs a loop of the system's
// that would hold the window thread; the plug-in window still gets the keys.
#include "FrameCapture.h"
#include "HostWindow.h"
#include "InputRelay.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

namespace json = boost::json;

const int Width = 200, Height = 50;

// Where a window is and what state it is in.
std::string Placement(HWND window) {
    if (!IsWindow(window))
        return "destroyed";
    RECT rect;
    GetWindowRect(window, &rect);
    return "parent " + std::to_string(reinterpret_cast<uintptr_t>(GetParent(window))) + " at " +
           std::to_string(rect.left) + "," + std::to_string(rect.top) + " size " +
           std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top) +
           (IsWindowVisible(window) ? " visible" : " hidden") + (IsIconic(window) ? " minimised" : "") +
           (IsZoomed(window) ? " maximised" : "");
}

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

// A stage as the bridge makes one under Wine, on the screen, with a plug-in
// window in it; each case has one of its own.
struct Embedded {
    Embedded() : stagePlaced(Placement(stage.Handle())), pluginPlaced(Placement(plugin.Handle())) {}
    // As the bridge ends an embedding: the plug-in window first.
    ~Embedded() { plugin.Close(); }

    void ExpectInPlace(const std::string& what) const {
        EXPECT_EQ(Placement(stage.Handle()), stagePlaced) << what << ": the stage";
        EXPECT_EQ(Placement(plugin.Handle()), pluginPlaced) << what << ": the plug-in window";
    }

    host::HostWindow plugin{host::HostWindow::Procedure::First, Width, Height};
    bridge::Stage stage{bridge::CaptureKind::Screen, plugin.Handle(), Width, Height};
    const std::string stagePlaced, pluginPlaced;
};

TEST(Stage, RefusesToCloseMoveSizeOrChangeStateWhenTheSystemAsks) {
    const struct {
        const char* name;
        UINT message;
        WPARAM command;
        LPARAM lParam;
    } cases[] = {
        {"WM_CLOSE", WM_CLOSE, 0, 0},
        {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE, 0},
        {"SC_KEYMENU, the window menu of Alt+Space", WM_SYSCOMMAND, SC_KEYMENU, ' '},
        {"SC_KEYMENU, the menu bar of Alt or F10", WM_SYSCOMMAND, SC_KEYMENU, 0},
        {"SC_MOVE by the keys", WM_SYSCOMMAND, SC_MOVE, 0},
        {"SC_MOVE by the mouse on the caption", WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0},
        {"SC_SIZE", WM_SYSCOMMAND, SC_SIZE, 0},
        {"SC_MINIMIZE", WM_SYSCOMMAND, SC_MINIMIZE, 0},
        {"SC_MAXIMIZE", WM_SYSCOMMAND, SC_MAXIMIZE, 0},
        {"SC_RESTORE", WM_SYSCOMMAND, SC_RESTORE, 0},
    };
    for (bool toStage : {true, false}) {
        for (const auto& c : cases) {
            const std::string what = c.name + std::string(toStage ? " to the stage" : " to the plug-in window");
            Embedded embedded;
            ASSERT_EQ(GetParent(embedded.plugin.Handle()), embedded.stage.Handle());
            HWND target = toStage ? embedded.stage.Handle() : embedded.plugin.Handle();
            // A loop of the system's (moving, sizing, a menu) would take this
            // key from the queue, and end at it.
            PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0);
            SendMessageA(target, c.message, c.command, c.lParam);
            MSG left;
            if (IsWindow(target)) {
                EXPECT_TRUE(PeekMessageA(&left, target, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
                    << what << ": a loop of the system's ran";
            }
            Pump();
            embedded.ExpectInPlace(what);
        }
    }
}

TEST(Stage, ThePageKeysOfTheWindowMenuReachThePluginWindowAndChangeNothing) {
    // The inputs of the view connection, one key after another.
    const struct {
        const char* name;
        std::vector<const char*> inputs;
    } cases[] = {
        {"Alt+F4",
         {R"({"e":"keydown","k":18,"m":4})", R"({"e":"keydown","k":115,"m":4})", R"({"e":"keyup","k":115,"m":4})",
          R"({"e":"keyup","k":18,"m":0})"}},
        {"Alt+Space",
         {R"({"e":"keydown","k":18,"m":4})", R"({"e":"keydown","k":32,"m":4,"c":32})",
          R"({"e":"keyup","k":32,"m":4})", R"({"e":"keyup","k":18,"m":0})"}},
        {"Alt+M", {R"({"e":"keydown","k":77,"m":4,"c":109})", R"({"e":"keyup","k":77,"m":4})"}},
        {"Alt", {R"({"e":"keydown","k":18,"m":4})", R"({"e":"keyup","k":18,"m":0})"}},
        {"F10", {R"({"e":"keydown","k":121,"m":0})", R"({"e":"keyup","k":121,"m":0})"}},
        {"Shift+F10", {R"({"e":"keydown","k":121,"m":1})", R"({"e":"keyup","k":121,"m":1})"}},
    };
    for (const auto& c : cases) {
        Embedded embedded;
        HWND plugin = embedded.plugin.Handle();
        PostMessageA(plugin, WM_KEYDOWN, VK_ESCAPE, 0);
        for (const char* input : c.inputs)
            EXPECT_TRUE(bridge::Relay(plugin, json::parse(input).as_object()).valid) << c.name << ": " << input;
        Pump();
        embedded.ExpectInPlace(c.name);
        size_t downs = 0, ups = 0;
        for (const host::HostWindow::Message& m : embedded.plugin.Messages()) {
            downs += (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam != VK_ESCAPE;
            ups += m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
        }
        EXPECT_EQ(downs, c.inputs.size() / 2) << c.name << ": each key reaches the plug-in window";
        EXPECT_EQ(ups, c.inputs.size() / 2) << c.name;
    }
}

}  // namespace
