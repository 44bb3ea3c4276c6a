// A component library for the native build, made only to be found and
// loaded: one component whose bool operations answer true, and a count of
// the components given back.
#include "component/TimelineComponent.h"

namespace {

class ProbeComponent : public TimelineComponent {
public:
    void Reserved0() override {}
    void AttachWindow(HWND, int, int) override {}
    void ResizeToWindow() override {}
    bool EnableBackUpTimeSelect(int, bool) override { return true; }
    bool SetTimeCursorEnable(int, bool) override { return true; }
    void EnlargeAxes(int, int) override {}
    void Reserved6() override {}
    void AddRecordInfo(int, const char*) override {}
    void ClearRecordInfo(int) override {}
    void ClearAllAxesRecordInfo() override {}
    void MoveAxes(int) override {}
    void SetNetPlayTime(const char*, int) override {}
    void SetShowType(int) override {}
    void SetAxesShowNumber(int) override {}
    void SetSelectionByTime(int, bool, int) override {}
    bool SetSearchBeginTime(const char*, bool) override { return true; }
    void ShowSecAxes(bool) override {}
    void Reserved17() override {}
    void SetUI(const char*) override {}
    bool SetAxesSectionParam(bool, int, int) override { return true; }
    bool SetProtolForWeb(const char*) override { return true; }
};

ProbeComponent component;
int released = 0;

}  // namespace

extern "C" TimelineComponent* GetKelvoraModule() { return &component; }

extern "C" int ReleaseKelvoraModule(TimelineComponent* given) {
    if (given == &component) ++released;
    return 0;
}

extern "C" int ProbeReleasedCount() { return released; }
