// A timeline component that writes down every call it gets, and whether the
// plug-in's own module state was current at the time.
#ifndef NPMORVANE_TESTS_RECORDING_COMPONENT_H
#define NPMORVANE_TESTS_RECORDING_COMPONENT_H

#include <string>
#include <vector>

#include "component/ComponentSource.h"
#include "component/TimelineComponent.h"

// One entry of the log; the text is matched literally by the tests, down to spaces and quotes.
struct ComponentCall {
    std::string description;  // e.g. MoveAxes(3), AddRecordInfo(-1, "abc")
    // True only if the plug-in's state was the current one during the call.
    bool ownModuleState;
};

class RecordingComponent : public TimelineComponent {
public:
    // Keeps a reference to the log, not a copy, so the log must outlive the component.
    explicit RecordingComponent(std::vector<ComponentCall>& log) : calls(log) {}
    virtual ~RecordingComponent() = default;

    bool answer = true;  // what every bool operation answers
    // The handle from the latest AttachWindow; null means that no window was attached.
    HWND attachedWindow = nullptr;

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
    void Record(const std::string& description);
    std::vector<ComponentCall>& calls;
};

// Hands out recording components; all of them log into `calls`.
class RecordingSource : public ComponentSource {
public:
    ~RecordingSource();
    TimelineComponent* GetComponent() override;
    void ReleaseComponent(TimelineComponent* component) override;

    // Set to false to make GetComponent return null, as if the component could not be had.
    bool available = true;
    // Starting value for components created from now on; for one already in `live`, set its own
    // member.
    bool answer = true;
    // Belongs to the source, so entries remain readable after the component they came from is
    // deleted.
    std::vector<ComponentCall> calls;
    // Components handed out and not yet released, oldest first. The source owns them, and an empty
    // list means that each one was given back.
    std::vector<RecordingComponent*> live;

    std::vector<std::string> Descriptions() const;
};

#endif
