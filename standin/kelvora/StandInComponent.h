// The stand-in's TimelineComponent: every operation records itself (see
// CallBuilder) and, where the caller reads an answer, gives the one chosen
// through KelvoraStandIn_SetAnswer; its window (ControlWindow) shows the
// axes and the selection it was given.
#ifndef KELVORA_STAND_IN_COMPONENT_H
#define KELVORA_STAND_IN_COMPONENT_H

#include "ControlWindow.h"
#include "TimelineComponentInterface.h"

#include <stdint.h>

class StandInComponent final : public TimelineComponent {
public:
    void Reserved0() noexcept override;
    void AttachWindow(HWND window, int first, int second) noexcept override;
    void ResizeToWindow() noexcept override;
    bool EnableBackUpTimeSelect(int value, bool enable) noexcept override;
    bool SetTimeCursorEnable(int value, bool enable) noexcept override;
    void EnlargeAxes(int first, int second) noexcept override;
    void Reserved6() noexcept override;
    void AddRecordInfo(int axes, const char* text) noexcept override;
    void ClearRecordInfo(int axes) noexcept override;
    void ClearAllAxesRecordInfo() noexcept override;
    void MoveAxes(int value) noexcept override;
    void SetNetPlayTime(const char* text, int value) noexcept override;
    void SetShowType(int type) noexcept override;
    void SetAxesShowNumber(int number) noexcept override;
    void SetSelectionByTime(int first, bool flag, int second) noexcept override;
    bool SetSearchBeginTime(const char* text, bool flag) noexcept override;
    void ShowSecAxes(bool show) noexcept override;
    void Reserved17() noexcept override;
    void SetUI(const char* text) noexcept override;
    bool SetAxesSectionParam(bool flag, int first, int second) noexcept override;
    bool SetProtolForWeb(const char* text) noexcept override;

    HWND Window() const { return window; }
    const ControlWindow& Control() const { return control; }
    // Larger for a later AttachWindow; 0 while never attached.
    uint32_t AttachOrder() const { return attachOrder; }

private:
    HWND window = nullptr;
    uint32_t attachOrder = 0;
    ControlWindow control;
};

#endif
