// The timeline control of the component library, declared slot for slot as
// the library's 32-bit build lays out its virtual table. The order is the
// binary interface: never reorder, insert or remove an operation. There is
// deliberately no virtual destructor (it would add slots); the library
// destroys its components itself in ReleaseKelvoraModule.
#ifndef NPMORVANE_TIMELINE_COMPONENT_H
#define NPMORVANE_TIMELINE_COMPONENT_H

#include "component/WindowHandle.h"

class TimelineComponent {
public:
    virtual void Reserved0() = 0;
    virtual void AttachWindow(HWND window, int first, int second) = 0;
    virtual void ResizeToWindow() = 0;
    virtual bool EnableBackUpTimeSelect(int value, bool enable) = 0;
    virtual bool SetTimeCursorEnable(int value, bool enable) = 0;
    virtual void EnlargeAxes(int first, int second) = 0;
    virtual void Reserved6() = 0;
    virtual void AddRecordInfo(int axes, const char* record) = 0;
    virtual void ClearRecordInfo(int axes) = 0;
    virtual void ClearAllAxesRecordInfo() = 0;
    virtual void MoveAxes(int step) = 0;
    virtual void SetNetPlayTime(const char* time, int value) = 0;
    virtual void SetShowType(int type) = 0;
    virtual void SetAxesShowNumber(int number) = 0;
    virtual void SetSelectionByTime(int first, bool flag, int second) = 0;
    virtual bool SetSearchBeginTime(const char* time, bool flag) = 0;
    virtual void ShowSecAxes(bool show) = 0;
    virtual void Reserved17() = 0;
    virtual void SetUI(const char* description) = 0;
    virtual bool SetAxesSectionParam(bool flag, int first, int second) = 0;
    virtual bool SetProtolForWeb(const char* protocol) = 0;

protected:
    ~TimelineComponent() = default;
};

// Window messages the component sends to the window it is attached to.
enum : unsigned {
    WM_OPENNETPLAYBYTIME = 0x0400 + 100,
    WM_BACKUPBEGINTIMECHANGED = 0x0400 + 101,
    WM_BACKUPENDTIMECHANGED = 0x0400 + 102,
    WM_HOLDINGMOUSEBYTIME = 0x0400 + 103
};

#endif
