/*
 * Moves a plug-in window into a stage window and copies the stage's drawn pixels into a byte
 * buffer. ChooseCapture proves a way of reading by running a probe window through the same Stage
 * and Capture that embeddings use, so the kind it answers is the one to construct stages with. A
 * stage hooks the plug-in window on construction, and each Capture first flushes pending painting,
 * then reads into a bitmap kept between calls until the size changes. Destroying the stage
 * destroys its window, with whatever children it still has.
 */
#include "FrameCapture.h"

#include <cstring>

namespace bridge {

namespace {

const char StageClass[] = "MorvaneBridgeStage";
const char ProbeClass[] = "MorvaneBridgeProbe";
// Far from every monitor, where only the compositor still draws a window.
const int OffScreen = -32000;
const int ProbeSide = 16;
// PW_RENDERFULLCONTENT, which the headers give only to builds for Windows
// 8.1 on; older systems ignore the flag.
const UINT RenderFullContent = 0x2;
const COLORREF ProbeColour = RGB(0x12, 0xC4, 0x7E);
// Names the window property that holds the procedure replaced by PluginWindowProcedure, so each
// window carries its own and no shared table is needed.
const char FormerProcedure[] = "MorvaneBridgeFormerProcedure";

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// What the page's keys make the system do to the stage or the plug-in
// window (Alt+F4 closes it; Alt+Space, Alt and F10 open its menu, whose
// commands move, size, minimise and maximise it) is refused: only the
// bridge places them, and closes them with their embedding.
bool ForTheBridgeAlone(UINT message) { return message == WM_CLOSE || message == WM_SYSCOMMAND; }

LRESULT CALLBACK StageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // DestroyWindow sends no WM_CLOSE, so refusing it here doesn't stop the destructor from taking
    // the stage down.
    if (ForTheBridgeAlone(message))
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Under the plug-in's own procedure, which takes the window over after it:
// the plug-in and the component still see every message.
LRESULT CALLBACK PluginWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Read before the property is removed below, because WM_NCDESTROY itself must still be passed
    // on to the former procedure.
    WNDPROC former = reinterpret_cast<WNDPROC>(GetPropA(window, FormerProcedure));
    if (message == WM_NCDESTROY)
        RemovePropA(window, FormerProcedure);
    if (ForTheBridgeAlone(message))
        return 0;
    return CallWindowProcA(former, window, message, wParam, lParam);
}

// Draws only when painted: what WM_PRINT alone would give is its background.
LRESULT CALLBACK ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT all = {0, 0, ProbeSide, ProbeSide};
        HBRUSH brush = CreateSolidBrush(ProbeColour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    // Both claim the work is done without drawing, so the probe's colour can come only from
    // WM_PAINT.
    if (message == WM_ERASEBKGND || message == WM_PRINTCLIENT)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterClasses() {
    WNDCLASSA known;
    // The two classes are registered together, so finding the first stands for both.
    if (GetClassInfoA(Instance(), StageClass, &known))
        return;
    WNDCLASSA stage = {};
    stage.lpfnWndProc = StageProcedure;
    stage.hInstance = Instance();
    stage.lpszClassName = StageClass;
    RegisterClassA(&stage);
    WNDCLASSA probe = {};
    probe.lpfnWndProc = ProbeProcedure;
    probe.hInstance = Instance();
    probe.lpszClassName = ProbeClass;
    RegisterClassA(&probe);
}

HWND MakeStage(CaptureKind kind, int width, int height) {
    RegisterClasses();
    DWORD extended = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    int x = OffScreen;
    if (kind == CaptureKind::Screen) {
        extended |= WS_EX_LAYERED | WS_EX_TRANSPARENT;
        x = 0;
    }
    HWND stage = CreateWindowExA(extended, StageClass, "npMorvane bridge", WS_POPUP | WS_CLIPCHILDREN,
                                 x, kind == CaptureKind::Screen ? 0 : OffScreen, width, height, nullptr, nullptr,
                                 Instance(), nullptr);
    if (!stage)
        return nullptr;
    // Alpha 1 of 255: the least that the system still composes, and so draws.
    if (kind == CaptureKind::Screen)
        SetLayeredWindowAttributes(stage, 0, 1, LWA_ALPHA);
    if (kind != CaptureKind::None) {
        ShowWindow(stage, SW_SHOWNOACTIVATE);
        SetWindowPos(stage, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return stage;
}

// Dispatches messages for every window of this thread, not just the probe's, and goes round at
// least once even for 0 ms. The unsigned subtraction stays right when the tick count wraps.
void Pump(DWORD milliseconds) {
    DWORD start = GetTickCount();
    MSG message;
    do {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

bool Tried(CaptureKind kind) {
    // The stage is local, so its window and the probe child go on every return.
    Stage stage(kind, nullptr, ProbeSide * 2, ProbeSide * 2);
    if (!stage.Handle())
        return false;
    CreateWindowExA(0, ProbeClass, "", WS_CHILD | WS_VISIBLE, ProbeSide / 2, ProbeSide / 2, ProbeSide, ProbeSide,
                    stage.Handle(), nullptr, Instance(), nullptr);
    // The system takes a moment to map a new window.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // A way that never works costs ten rounds of at least 20 ms, about 200 ms, before it is
        // given up.
        Pump(20);
        std::vector<uint8_t> pixels;
        if (!stage.Capture(pixels))
            continue;
        // The stage is 32 by 32 and the probe covers 8 to 23 both ways, so pixel (16, 16) lies
        // inside it: (32 * 16 + 16) * 4 = byte 2112. The bytes there run blue, green, red: 7E, C4,
        // 12.
        const uint8_t* middle = &pixels[(ProbeSide * 2 * ProbeSide + ProbeSide) * 4];
        if (middle[0] == GetBValue(ProbeColour) && middle[1] == GetGValue(ProbeColour) &&
            middle[2] == GetRValue(ProbeColour))
            return true;
    }
    return false;
}

}  // namespace

const char* CaptureName(CaptureKind kind) {
    switch (kind) {
    case CaptureKind::Composed:
        return "PrintWindow with PW_RENDERFULLCONTENT, the windows off the screen";
    case CaptureKind::Screen:
        return "BitBlt from the window's DC, the windows on the screen, transparent and under all others";
    default:
        return "none: no way of reading a window gave its drawn pixels, so pages get no frames";
    }
}

CaptureKind ChooseCapture() {
    for (CaptureKind kind : {CaptureKind::Composed, CaptureKind::Screen})
        if (Tried(kind))
            return kind;
    return CaptureKind::None;
}

// The window is at least 1 by 1, while width_ and height_ keep the size asked for, so that Capture
// can refuse an empty one.
Stage::Stage(CaptureKind kind, HWND pluginWindow, int width, int height)
    : kind_(kind), window_(MakeStage(kind, width < 1 ? 1 : width, height < 1 ? 1 : height)), width_(width),
      height_(height) {
    if (window_ && pluginWindow) {
        // The property is set before the procedure is swapped, since PluginWindowProcedure looks
        // it up on its first message. If it can't be set, the window keeps its own procedure.
        if (SetPropA(pluginWindow, FormerProcedure,
                     reinterpret_cast<HANDLE>(GetWindowLongPtrA(pluginWindow, GWLP_WNDPROC))))
            SetWindowLongPtrA(pluginWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PluginWindowProcedure));
        SetParent(pluginWindow, window_);
        SetWindowPos(pluginWindow, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

Stage::~Stage() {
    if (window_)
        DestroyWindow(window_);
}

// Sizes only the stage, not the plug-in window in it. The bitmap is left for the next Capture to
// replace.
void Stage::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    if (window_)
        SetWindowPos(window_, nullptr, 0, 0, width < 1 ? 1 : width, height < 1 ? 1 : height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Every failure returns before bgrx is touched, so the caller's earlier pixels survive.
bool Stage::Capture(std::vector<uint8_t>& bgrx) {
    if (!window_ || kind_ == CaptureKind::None || width_ < 1 || height_ < 1)
        return false;
    // Without RDW_INVALIDATE this paints only regions already marked as needing it.
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!memory_ || bitmapWidth_ != width_ || bitmapHeight_ != height_) {
        // The DC goes first, because a bitmap can't be deleted while it is selected into one.
        memory_.Reset();
        bitmap_.Reset();
        memory_.Reset(CreateCompatibleDC(nullptr));
        BITMAPINFO format = {};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = width_;
        // A negative height makes the rows run from the top down.
        format.bmiHeader.biHeight = -height_;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        bitmap_.Reset(CreateDIBSection(memory_.Get(), &format, DIB_RGB_COLORS, &bits_, nullptr, 0));
        if (!memory_ || !bitmap_) {
            // A zero size never matches a valid one, so the next call tries again from the start.
            bitmapWidth_ = bitmapHeight_ = 0;
            return false;
        }
        SelectObject(memory_.Get(), bitmap_.Get());
        bitmapWidth_ = width_;
        bitmapHeight_ = height_;
    }
    bool read;
    if (kind_ == CaptureKind::Composed) {
        read = PrintWindow(window_, memory_.Get(), RenderFullContent) != FALSE;
    } else {
        HDC source = GetDC(window_);
        read = source && BitBlt(memory_.Get(), 0, 0, width_, height_, source, 0, 0, SRCCOPY) != FALSE;
        if (source)
            ReleaseDC(window_, source);
    }
    // GDI may batch its drawing, so it must be finished before bits_ is read directly.
    GdiFlush();
    if (!read)
        return false;
    // At 32 bits a pixel the rows need no padding, so one copy takes the whole image; 200 by 100
    // gives 80000 bytes.
    size_t bytes = static_cast<size_t>(width_) * height_ * 4;
    bgrx.resize(bytes);
    std::memcpy(bgrx.data(), bits_, bytes);
    return true;
}

}  // namespace bridge
