// A timeline component that writes down each call with its values. A text
// is written down as the whole browser block it lies in, so the copy rule
// (length plus one zeroed bytes) can be checked byte for byte.
#ifndef MORVANE_FUZZ_WATCHING_COMPONENT_H
#define MORVANE_FUZZ_WATCHING_COMPONENT_H

#include <string>
#include <vector>

#include "WatchingBrowser.h"
#include "component/ComponentSource.h"
#include "component/TimelineComponent.h"

enum class Operation {
    AttachWindow,
    ResizeToWindow,
    EnableBackUpTimeSelect,
    SetTimeCursorEnable,
    EnlargeAxes,
    AddRecordInfo,
    ClearRecordInfo,
    ClearAllAxesRecordInfo,
    MoveAxes,
    SetNetPlayTime,
    SetShowType,
    SetAxesShowNumber,
    SetSelectionByTime,
    SetSearchBeginTime,
    ShowSecAxes,
    SetUI,
    SetAxesSectionParam,
    SetProtolForWeb,
    Reserved
};

struct CallValue {
    enum Kind { Int, Flag, Text } kind;
    int number;
    bool flag;
    // Text: the bytes of the block the pointer starts, or "not a block" when
    // it starts none.
    bool inBlock;
    std::string block;

    bool operator==(const CallValue& other) const;
};

CallValue IntValue(int number);
CallValue FlagValue(bool flag);
CallValue BlockValue(const std::string& block);

struct ComponentCall {
    Operation operation;
    std::vector<CallValue> values;

    bool operator==(const ComponentCall& other) const {
        return operation == other.operation && values == other.values;
    }
};

class WatchingComponent : public TimelineComponent {
public:
    explicit WatchingComponent(const WatchingBrowser& browser) : browser(browser) {}

    std::vector<ComponentCall> calls;
    bool answer = false;  // what every bool operation answers

    void Reserved0() override;
    void AttachWindow(HWND window, int first, int second) override;
    void ResizeToWindow() override;
    bool EnableBackUpTimeSelect(int value, bool enable) override;
    bool SetTimeCursorEnable(int value, bool enable) override;
    void EnlargeAxes(int first, int second) override;
    void Reserved6() override;
    void AddRecordInfo(int axes, const char* record) override;
    void ClearRecordInfo(int axes) override;
    void ClearAllAxesRecordInfo() override;
    void MoveAxes(int step) override;
    void SetNetPlayTime(const char* time, int value) override;
    void SetShowType(int type) override;
    void SetAxesShowNumber(int number) override;
    void SetSelectionByTime(int first, bool flag, int second) override;
    bool SetSearchBeginTime(const char* time, bool flag) override;
    void ShowSecAxes(bool show) override;
    void Reserved17() override;
    void SetUI(const char* description) override;
    bool SetAxesSectionParam(bool flag, int first, int second) override;
    bool SetProtolForWeb(const char* protocol) override;

private:
    CallValue Text(const char* text) const;
    void Record(Operation operation, std::vector<CallValue> values);

    const WatchingBrowser& browser;
};

// Hands out the one component, and takes it back.
class OneComponentSource : public ComponentSource {
public:
    explicit OneComponentSource(WatchingComponent& component) : component(component) {}
    TimelineComponent* GetComponent() override;
    void ReleaseComponent(TimelineComponent* given) override;

    bool out = false;

private:
    WatchingComponent& component;
};

#endif
