// The pixels of an embedding: each plug-in window lives in a top-level
// window of its own, its stage, from which the bridge reads what the
// control drew. Which way of reading gives drawn pixels depends on the
// system, so it is chosen once, at start, by a probe window that draws only
// in its WM_PAINT, as a control does:
//   - Composed: PrintWindow with PW_RENDERFULLCONTENT, which reads what the
//     compositor holds (Windows 8.1 and later), with the stage off the
//     user's screen;
//   - Screen: BitBlt from the stage's DC, which gives drawn pixels only
//     while the window is where the screen shows it (so under Wine, with
//     its X11 driver and its null one alike), with the stage on the screen
//     but hidden from the user: layered with the lowest alpha that still
//     composes, under every other window, never activated and passing the
//     mouse through;
//   - None: neither gave the probe's pixels; no frames are sent.
#ifndef MORVANE_BRIDGE_FRAME_CAPTURE_H
#define MORVANE_BRIDGE_FRAME_CAPTURE_H

#include <windows.h>

#include "OwnedHandle.h"

#include <cstdint>
#include <vector>

namespace bridge {

enum class CaptureKind { None, Composed, Screen };

const char* CaptureName(CaptureKind kind);

// Tries the ways in order and answers the first that gives drawn pixels.
CaptureKind ChooseCapture();

// One embedding's stage. The plug-in window moves into it at once, before
// the plug-in takes the window over; the stage goes only after the plug-in
// window is closed. Neither closes, moves or changes its size or state but
// by the bridge's own calls.
class Stage {
public:
    Stage(CaptureKind kind, HWND pluginWindow, int width, int height);
    virtual ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    HWND Handle() const { return window_; }
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Paints what is waiting to be painted, then reads the stage's pixels
    // as rows of BGRX from the top; false when there is nothing to read.
    bool Capture(std::vector<uint8_t>& bgrx);

private:
    CaptureKind kind_;
    HWND window_;
    int width_;
    int height_;
    // The bitmap is selected into the DC, which is given back after it.
    host::OwnedBitmap bitmap_;
    host::OwnedDC memory_;
    void* bits_ = nullptr;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
};

}  // namespace bridge

#endif
