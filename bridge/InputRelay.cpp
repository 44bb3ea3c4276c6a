/*
 * Turns one JSON description of an input into Windows messages for the plug-in's windows. Relay
 * checks the window and the kind, then hands keys to Key and everything else to Mouse, which
 * leaves the outcome invalid for a kind it does not know. Both read their numbers clamped through
 * Fields, choose a target and set the key state before they send anything. Capture, focus and key
 * state belong to the calling thread, so this must run on the thread of the plug-in's windows.
 */
#include "InputRelay.h"

#include <boost/json.hpp>

namespace bridge {

namespace json = boost::json;

namespace {

enum Modifier { Shift = 1, Control = 2, Alt = 4 };
enum DomButtons { DomLeft = 1, DomRight = 2, DomMiddle = 4, DomBack = 8, DomForward = 16 };

struct Fields {
    // Only a reference: the JSON object must outlive this.
    const json::object& object;

    int Number(const char* name, int low, int high, int otherwise = 0) const {
        const json::value* field = object.if_contains(name);
        // A missing field, a fraction or a string gives the fallback, which is not clamped itself;
        // an integer is clamped, so an x of 40000 becomes 32767.
        if (!field || !field->is_int64())
            return otherwise;
        int64_t value = field->get_int64();
        return static_cast<int>(value < low ? low : value > high ? high : value);
    }
};

// The DOM's bits and the MK_ flags differ in value, so they are mapped one by one: buttons 4 with
// modifiers 1 give MK_MBUTTON | MK_SHIFT. Alt has no MK_ flag and reaches the control through the
// key state or the key's lParam.
WPARAM MouseFlags(int buttons, int modifiers) {
    WPARAM flags = 0;
    if (buttons & DomLeft)
        flags |= MK_LBUTTON;
    if (buttons & DomRight)
        flags |= MK_RBUTTON;
    if (buttons & DomMiddle)
        flags |= MK_MBUTTON;
    if (buttons & DomBack)
        flags |= MK_XBUTTON1;
    if (buttons & DomForward)
        flags |= MK_XBUTTON2;
    if (modifiers & Shift)
        flags |= MK_SHIFT;
    if (modifiers & Control)
        flags |= MK_CONTROL;
    return flags;
}

// The key state the control reads with GetKeyState while it handles the
// message, as the system would have it.
void SetKeyState(int buttons, int modifiers) {
    BYTE state[256];
    if (!GetKeyboardState(state))
        return;
    // The high bit says the key is down. The low bit is the toggle state and is kept as it was.
    auto set = [&state](int key, bool down) { state[key] = static_cast<BYTE>((state[key] & 1) | (down ? 0x80 : 0)); };
    set(VK_SHIFT, modifiers & Shift);
    set(VK_LSHIFT, modifiers & Shift);
    set(VK_CONTROL, modifiers & Control);
    set(VK_LCONTROL, modifiers & Control);
    set(VK_MENU, modifiers & Alt);
    set(VK_LMENU, modifiers & Alt);
    set(VK_LBUTTON, buttons & DomLeft);
    set(VK_RBUTTON, buttons & DomRight);
    set(VK_MBUTTON, buttons & DomMiddle);
    set(VK_XBUTTON1, buttons & DomBack);
    set(VK_XBUTTON2, buttons & DomForward);
    SetKeyboardState(state);
}

// IsChild covers descendants at any depth but not the window itself, hence the separate
// comparison.
bool Within(HWND outer, HWND window) { return window && (window == outer || IsChild(outer, window)); }

// The deepest visible, enabled window at `point` (the plug-in window's
// client coordinates), with the point made its own.
HWND WindowAt(HWND pluginWindow, POINT& point) {
    // A window that captured the mouse gets the input even when the point lies outside it, which a
    // drag beyond its edge depends on.
    HWND captured = GetCapture();
    if (Within(pluginWindow, captured)) {
        MapWindowPoints(pluginWindow, captured, &point, 1);
        return captured;
    }
    HWND window = pluginWindow;
    for (;;) {
        // This call looks at direct children only, so the loop goes down one level at a time. It
        // returns the parent itself when no child is hit, and null when the point is outside the
        // parent; both end the descent.
        HWND child = ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
        if (!child || child == window)
            return window;
        MapWindowPoints(window, child, &point, 1);
        window = child;
    }
}

// The casts keep the sign within 16 bits: -5 is stored as 0xFFFB, which the receiver reads back as
// -5.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))); }

// The button's down, up and double-click messages and its wParam's high word.
struct ButtonMessages {
    UINT down, up, twice;
    WORD x;
};

ButtonMessages ButtonOf(int button) {
    switch (button) {
    case 1:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0};
    case 2:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0};
    case 3:
        return {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON1};
    case 4:
        return {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON2};
    // The number is clamped to 0 to 4 before it gets here, so this is button 0, also used when the
    // field is missing.
    default:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0};
    }
}

InputOutcome Mouse(HWND pluginWindow, const std::string& kind, const Fields& fields) {
    InputOutcome outcome;
    POINT point = {fields.Number("x", -32768, 32767), fields.Number("y", -32768, 32767)};
    int buttons = fields.Number("bs", 0, 31);
    int modifiers = fields.Number("m", 0, 7);
    WPARAM flags = MouseFlags(buttons, modifiers);
    // This rewrites the point into the target's client coordinates, so lParam can only be built
    // after it.
    HWND target = WindowAt(pluginWindow, point);
    UINT message;
    WPARAM wParam = flags;
    LPARAM lParam = Point(point.x, point.y);
    if (kind == "move") {
        message = WM_MOUSEMOVE;
    } else if (kind == "down" || kind == "up") {
        ButtonMessages button = ButtonOf(fields.Number("b", 0, 4));
        // Even press counts are double clicks: presses 1 to 4 go out as down, double, down,
        // double. A missing count is 0 and stays a plain press.
        bool twice = fields.Number("n", 0, 1000) % 2 == 0 && fields.Number("n", 0, 1000) > 0;
        // Windows sends double-click messages only to classes with this style; the others get a
        // second plain down.
        bool takesDoubleClicks = (GetClassLongPtrA(target, GCL_STYLE) & CS_DBLCLKS) != 0;
        message = kind == "up" ? button.up : twice && takesDoubleClicks ? button.twice : button.down;
        // Both X buttons share their messages, and the high word tells them apart.
        if (button.x)
            wParam = MAKEWPARAM(static_cast<WORD>(flags), button.x);
    } else if (kind == "wheel" || kind == "hwheel") {
        message = kind == "wheel" ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
        // The high word holds the signed delta: one notch back, -120, is 0xFF88.
        wParam = MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(static_cast<short>(
                                                          fields.Number("d", -32768, 32767))));
        // The wheel's point is on the screen.
        POINT screen = point;
        ClientToScreen(target, &screen);
        lParam = Point(screen.x, screen.y);
    } else {
        return outcome;
    }
    outcome.valid = true;
    SetKeyState(buttons, modifiers);
    // A wheel input asks for no cursor, and its empty name tells the caller that nothing is known
    // of the cursor.
    if (message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL) {
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, message));
        outcome.cursor = CursorName(GetCursor());
    }
    // The handler of WM_SETCURSOR may have destroyed the window.
    if (IsWindow(target))
        SendMessageA(target, message, wParam, lParam);
    return outcome;
}

InputOutcome Key(HWND pluginWindow, const std::string& kind, const Fields& fields) {
    InputOutcome outcome;
    int key = fields.Number("k", 0, 255, -1);
    // A missing key gives -1, so it is refused together with 0, which is no virtual key.
    if (key <= 0)
        return outcome;
    outcome.valid = true;
    int modifiers = fields.Number("m", 0, 7);
    bool up = kind == "keyup";
    HWND focus = GetFocus();
    // The focus may be null or outside the plug-in; the plug-in window then takes the key.
    HWND target = Within(pluginWindow, focus) ? focus : pluginWindow;
    // Alt, and F10, make system keys.
    bool system = (modifiers & Alt) || key == VK_F10 || key == VK_MENU;
    UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    UINT scan = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    // Bit 0 is a repeat count of one and bits 16 to 23 hold the scan code. Enter, with scan code
    // 0x1C, gives 0x001C0001 when pressed and 0xC01C0001 when released.
    LPARAM lParam = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (fields.Number("ex", 0, 1))
        lParam |= 1 << 24;
    if (modifiers & Alt)
        lParam |= 1 << 29;
    // Bit 30 says the key was already down, which holds for a release as well as for a repeat.
    if (up || fields.Number("r", 0, 1))
        lParam |= 1 << 30;
    // The unsigned shift keeps a 64-bit LPARAM from being sign-extended.
    if (up)
        lParam |= static_cast<LPARAM>(1u << 31);
    SetKeyState(0, modifiers);
    SendMessageA(target, message, static_cast<WPARAM>(key), lParam);
    int character = fields.Number("c", 0, 0xFFFF);
    // A sent key does not pass through TranslateMessage, so the character is sent separately,
    // after the key and only on a press. The wide call carries characters outside the ANSI code
    // page.
    if (!up && character && IsWindow(target))
        SendMessageW(target, system ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(character), lParam);
    return outcome;
}

}  // namespace

InputOutcome Relay(HWND pluginWindow, const json::object& input) {
    const json::value* kind = input.if_contains("e");
    if (!pluginWindow || !IsWindow(pluginWindow) || !kind || !kind->is_string())
        return InputOutcome();
    std::string name(kind->get_string());
    Fields fields{input};
    if (name == "keydown" || name == "keyup")
        return Key(pluginWindow, name, fields);
    return Mouse(pluginWindow, name, fields);
}

std::string CursorName(HCURSOR cursor) {
    if (!cursor)
        return "none";
    static const struct {
        LPCSTR system;
        const char* css;
    } cursors[] = {
        {IDC_ARROW, "default"},     {IDC_IBEAM, "text"},          {IDC_WAIT, "wait"},
        {IDC_CROSS, "crosshair"},   {IDC_UPARROW, "default"},     {IDC_SIZENWSE, "nwse-resize"},
        {IDC_SIZENESW, "nesw-resize"}, {IDC_SIZEWE, "ew-resize"}, {IDC_SIZENS, "ns-resize"},
        {IDC_SIZEALL, "move"},      {IDC_NO, "not-allowed"},      {IDC_HAND, "pointer"},
        {IDC_APPSTARTING, "progress"}, {IDC_HELP, "help"},
    };
    // The system's cursors are shared, so loading one again gives the same handle and comparing
    // handles is enough.
    for (const auto& known : cursors)
        if (LoadCursorA(nullptr, known.system) == cursor)
            return known.css;
    return "default";
}

}  // namespace bridge
