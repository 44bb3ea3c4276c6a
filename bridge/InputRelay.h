// The page's mouse and keys on an embedding's canvas, as the window
// messages Windows sends: to the window under the point (or the one that
// captured the mouse; the keys to the window with the focus), at its client
// coordinates, with the button and modifier flags in wParam and the key
// state to match, each mouse message after the WM_SETCURSOR that lets the
// control choose its cursor. The page describes an input, it never names a
// message: only these reach the control.
//   {"e": "move" | "down" | "up" | "wheel" | "hwheel" | "keydown" | "keyup",
//    "x", "y": the point in the plug-in window's client area,
//    "b": the button (0 left, 1 middle, 2 right, 3 and 4 the X buttons),
//    "bs": the buttons held, as the DOM's MouseEvent.buttons,
//    "m": the modifiers (1 Shift, 2 Ctrl, 4 Alt),
//    "n": 2 for the second press of a double click,
//    "d": the wheel's delta in Windows' units (120 a notch),
//    "k": the virtual key, "c": the character a key types (0 for none),
//    "r": 1 for a repeated key, "ex": 1 for an extended key}
#ifndef MORVANE_BRIDGE_INPUT_RELAY_H
#define MORVANE_BRIDGE_INPUT_RELAY_H

#include <boost/json/fwd.hpp>

#include <windows.h>

#include <string>

namespace bridge {

struct InputOutcome {
    bool valid = false;
    // The CSS name of the cursor the control set, after a mouse input.
    std::string cursor;
};

InputOutcome Relay(HWND pluginWindow, const boost::json::object& input);

// The CSS cursor for a cursor of the system's; "default" for any other.
std::string CursorName(HCURSOR cursor);

}  // namespace bridge

#endif
