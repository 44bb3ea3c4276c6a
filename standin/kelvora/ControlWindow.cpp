#include "ControlWindow.h"

namespace {

const char ClassName[] = "KelvoraStandInTimeline";
const int SecondsOfADay = 86400;
const int MarkHalf = 2;

HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    RECT area = {left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

// The x of a time of day, in seconds, across the width.
int XOfTime(int seconds, int width)
{
    int within = seconds % SecondsOfADay;
    if (within < 0)
        within += SecondsOfADay;
    return static_cast<int>(static_cast<long long>(within) * width / SecondsOfADay);
}

bool IsSystemKey(UINT message)
{
    return message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

bool IsInput(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_KEYDOWN || message == WM_KEYUP ||
        message == WM_CHAR || message == WM_CONTEXTMENU || IsSystemKey(message);
}

}

ControlWindow::~ControlWindow()
{
    Destroy();
}

void ControlWindow::Destroy()
{
    if (handle) {
        SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
        DestroyWindow(handle);
        handle = nullptr;
    }
}

void ControlWindow::Create(HWND parent)
{
    Destroy();
    if (!parent || !IsWindow(parent))
        return;
    HINSTANCE module = ThisModule();
    WNDCLASSA known;
    if (!GetClassInfoA(module, ClassName, &known)) {
        WNDCLASSA kind = {};
        // Its bands depend on its size: a resize repaints it whole.
        kind.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        kind.lpfnWndProc = &ControlWindow::Procedure;
        kind.hInstance = module;
        kind.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32515));  // IDC_CROSS
        kind.lpszClassName = ClassName;
        RegisterClassA(&kind);
    }
    RECT client;
    GetClientRect(parent, &client);
    handle = CreateWindowExA(WS_EX_NOPARENTNOTIFY, ClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, client.right, client.bottom,
        parent, nullptr, module, nullptr);
    if (handle)
        SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void ControlWindow::Fit()
{
    if (!handle)
        return;
    RECT client;
    GetClientRect(GetParent(handle), &client);
    MoveWindow(handle, 0, 0, client.right, client.bottom, TRUE);
}

void ControlWindow::SetAxes(int count)
{
    axes = count < 1 ? 1 : count > KelvoraStandInMaxAxes ? KelvoraStandInMaxAxes : count;
    Changed();
}

void ControlWindow::SetSelection(int first, int second)
{
    selected = true;
    selectionFirst = first;
    selectionSecond = second;
    Changed();
}

void ControlWindow::Changed() const
{
    if (handle)
        InvalidateRect(handle, nullptr, FALSE);
}

void ControlWindow::Paint(HDC dc) const
{
    RECT client;
    GetClientRect(handle, &client);
    const int width = client.right;
    const int height = client.bottom;
    for (int axis = 0; axis < axes; ++axis) {
        Fill(dc, 0, axis * height / axes, width, (axis + 1) * height / axes,
            axis % 2 == 0 ? KelvoraStandInEvenAxisColour : KelvoraStandInOddAxisColour);
    }
    if (selected) {
        int from = XOfTime(selectionFirst, width);
        int to = XOfTime(selectionSecond, width);
        if (to < from) {
            int swapped = from;
            from = to;
            to = swapped;
        }
        Fill(dc, from, 0, to + 1, height, KelvoraStandInSelectionColour);
    }
    if (input.clicks > 0) {
        Fill(dc, input.clickX - MarkHalf, input.clickY - MarkHalf, input.clickX + MarkHalf + 1, input.clickY + MarkHalf + 1,
            KelvoraStandInMarkColour);
    }
}

LRESULT CALLBACK ControlWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlWindow* self = reinterpret_cast<ControlWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT ControlWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsInput(message)) {
        input.message = message;
        input.wParam = static_cast<uint32_t>(wParam);
        input.lParam = static_cast<int32_t>(lParam);
        input.count++;
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
            input.clickX = static_cast<short>(LOWORD(lParam));
            input.clickY = static_cast<short>(HIWORD(lParam));
            input.clicks++;
            SetFocus(handle);
            Changed();
        }
        // As a control leaves them to the system: Alt+F4, F10 and the
        // window menu are the default procedure's.
        if (IsSystemKey(message))
            return DefWindowProcA(handle, message, wParam, lParam);
        return 0;
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(handle, &paint);
        Paint(dc);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}
