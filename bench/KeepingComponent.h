// A component that keeps the last values it was given, as any would, and
// does nothing else: what the benchmarks' paths end in.
#ifndef MORVANE_BENCH_KEEPING_COMPONENT_H
#define MORVANE_BENCH_KEEPING_COMPONENT_H

#include "component/TimelineComponent.h"

// Most operations end in Keep, which makes two stores, so a benchmark's call has an effect at next
// to no cost.
class KeepingComponent : public TimelineComponent {
public:
    void Reserved0() override {}
    void AttachWindow(HWND, int, int) override {}
    void ResizeToWindow() override {}
    bool EnableBackUpTimeSelect(int value, bool enable) override { return Keep(value, enable); }
    bool SetTimeCursorEnable(int value, bool enable) override { return Keep(value, enable); }
    void EnlargeAxes(int first, int) override { Keep(first, false); }
    void Reserved6() override {}
    // Reads the first character, so the text must not be null; an empty one keeps false.
    void AddRecordInfo(int axes, const char* record) override { Keep(axes, record[0] != 0); }
    void ClearRecordInfo(int axes) override { Keep(axes, false); }
    void ClearAllAxesRecordInfo() override {}
    void MoveAxes(int step) override { Keep(step, false); }
    void SetNetPlayTime(const char* time, int value) override { Keep(value, time[0] != 0); }
    void SetShowType(int type) override { Keep(type, false); }
    void SetAxesShowNumber(int number) override { Keep(number, false); }
    // The sum makes both numbers count: 100, true, 200 keeps 300 and true.
    void SetSelectionByTime(int first, bool flag, int second) override { Keep(first + second, flag); }
    // With flag false the text is not read at all, as && stops at the first false operand.
    bool SetSearchBeginTime(const char* time, bool flag) override { return Keep(0, flag && time[0] != 0); }
    void ShowSecAxes(bool show) override { Keep(0, show); }
    void Reserved17() override {}
    void SetUI(const char* description) override { Keep(0, description[0] != 0); }
    bool SetAxesSectionParam(bool flag, int first, int) override { return Keep(first, flag); }
    bool SetProtolForWeb(const char* protocol) override { return Keep(0, protocol[0] != 0); }

private:
    // Returns the flag it was given, which becomes the answer of the operations that return bool:
    // EnableBackUpTimeSelect(5, true) keeps 5 and answers true.
    bool Keep(int value, bool flag) {
        number = value;
        this->flag = flag;
        return flag;
    }
    int number = 0;
    bool flag = false;
};

#endif
