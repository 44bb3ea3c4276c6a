// The component object of kelvoraDll.dll as its callers reach it. The order
// of the virtual operations is the binary interface: nothing may be inserted,
// removed or moved. There is deliberately no virtual destructor, since GCC
// would give it two slots. Member functions use GCC's default __thiscall on
// i686; texts are zero-terminated UTF-8 that the caller frees right after the
// call.
#ifndef KELVORA_TIMELINE_COMPONENT_INTERFACE_H
#define KELVORA_TIMELINE_COMPONENT_INTERFACE_H

#include <windows.h>

class TimelineComponent {
public:
    virtual void Reserved0() = 0;                                                  // slot 0, never called
    virtual void AttachWindow(HWND window, int first, int second) = 0;             // slot 1
    virtual void ResizeToWindow() = 0;                                             // slot 2
    virtual bool EnableBackUpTimeSelect(int value, bool enable) = 0;               // slot 3
    virtual bool SetTimeCursorEnable(int value, bool enable) = 0;                  // slot 4
    virtual void EnlargeAxes(int first, int second) = 0;                           // slot 5
    virtual void Reserved6() = 0;                                                  // slot 6, never called
    virtual void AddRecordInfo(int axes, const char* text) = 0;                    // slot 7
    virtual void ClearRecordInfo(int axes) = 0;                                    // slot 8
    virtual void ClearAllAxesRecordInfo() = 0;                                     // slot 9
    virtual void MoveAxes(int value) = 0;                                          // slot 10
    virtual void SetNetPlayTime(const char* text, int value) = 0;                  // slot 11
    virtual void SetShowType(int type) = 0;                                        // slot 12
    virtual void SetAxesShowNumber(int number) = 0;                                // slot 13
    virtual void SetSelectionByTime(int first, bool flag, int second) = 0;         // slot 14
    virtual bool SetSearchBeginTime(const char* text, bool flag) = 0;              // slot 15
    virtual void ShowSecAxes(bool show) = 0;                                       // slot 16
    virtual void Reserved17() = 0;                                                 // slot 17, never called
    virtual void SetUI(const char* text) = 0;                                      // slot 18
    virtual bool SetAxesSectionParam(bool flag, int first, int second) = 0;        // slot 19
    virtual bool SetProtolForWeb(const char* text) = 0;                            // slot 20

protected:
    // Components go back through ReleaseKelvoraModule; their users never delete them.
    ~TimelineComponent() = default;
};

// Neither function lets an exception out to its caller.
extern "C" {
TimelineComponent* __cdecl GetKelvoraModule(void) noexcept;
// Answers 1 when the component was one of the library's and is now gone.
int __cdecl ReleaseKelvoraModule(TimelineComponent* component) noexcept;
}

#endif
