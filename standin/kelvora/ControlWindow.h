// The component's own window: a child that covers the plug-in window, as the
// real control's does. It paints what the component was told (its number of
// axes and the selection) and a mark where it was last clicked, so that a
// picture of it can be checked; it takes the mouse and the keys and keeps
// the last of them; and it shows a cross as its cursor. What it paints, in
// which colours, is in KelvoraStandIn.h.
#ifndef KELVORA_CONTROL_WINDOW_H
#define KELVORA_CONTROL_WINDOW_H

#include "KelvoraStandIn.h"

#include <windows.h>

class ControlWindow {
public:
    ControlWindow() = default;
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;
    ~ControlWindow();

    // A window of its own on the parent, replacing one made before.
    void Create(HWND parent);
    // The parent's whole client area.
    void Fit();
    void SetAxes(int count);
    void SetSelection(int first, int second);

    HWND Handle() const { return handle; }
    const KelvoraStandInInput& LastInput() const { return input; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc) const;
    void Changed() const;
    void Destroy();

    HWND handle = nullptr;
    int axes = 1;
    bool selected = false;
    int selectionFirst = 0;
    int selectionSecond = 0;
    KelvoraStandInInput input = {};
};

#endif
