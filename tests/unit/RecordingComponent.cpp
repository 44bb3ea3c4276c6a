/*
 * Stands in for the real timeline component and its source by turning each call into a line of
 * text. The source passes its own log to the components it creates, so requests, operations and
 * releases appear in one list in the order they happened. Each entry also notes whether the
 * plug-in's module state was current at that moment. Operations do no work beyond this; those with
 * a bool result return a preset answer.
 */
#include "RecordingComponent.h"

#include <algorithm>

#include "instance/ModuleState.h"

namespace {

// The text must not be null and is read up to its first zero byte. Quotes inside it are not
// escaped, and an empty text gives just the two quotes.
std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }
std::string Flag(bool value) { return value ? "true" : "false"; }
std::string Number(int value) { return std::to_string(value); }

}  // namespace

void RecordingComponent::Record(const std::string& description) {
    // States are compared by address while the call is still running, since the caller may restore
    // another one as soon as it returns. With no current state the flag is false.
    calls.push_back({description, CurrentModuleState() == &PluginModuleState()});
}

void RecordingComponent::Reserved0() { Record("Reserved0()"); }
void RecordingComponent::AttachWindow(HWND window, int first, int second) {
    // The handle is kept here for tests to compare, while the log holds the plain word window,
    // because handles differ from run to run. Attaching with 4 and 4 gives "AttachWindow(window,
    // 4, 4)".
    attachedWindow = window;
    Record("AttachWindow(window, " + Number(first) + ", " + Number(second) + ")");
}
void RecordingComponent::ResizeToWindow() { Record("ResizeToWindow()"); }
bool RecordingComponent::EnableBackUpTimeSelect(int value, bool enable) {
    Record("EnableBackUpTimeSelect(" + Number(value) + ", " + Flag(enable) + ")");
    // The entry is written whatever the answer is, so a call that answers false still shows in the
    // log.
    return answer;
}
bool RecordingComponent::SetTimeCursorEnable(int value, bool enable) {
    Record("SetTimeCursorEnable(" + Number(value) + ", " + Flag(enable) + ")");
    return answer;
}
void RecordingComponent::EnlargeAxes(int first, int second) {
    Record("EnlargeAxes(" + Number(first) + ", " + Number(second) + ")");
}
void RecordingComponent::Reserved6() { Record("Reserved6()"); }
void RecordingComponent::AddRecordInfo(int axes, const char* record) {
    // A negative number keeps its sign: -1 and rec are logged as AddRecordInfo(-1, "rec").
    Record("AddRecordInfo(" + Number(axes) + ", " + Quoted(record) + ")");
}
void RecordingComponent::ClearRecordInfo(int axes) { Record("ClearRecordInfo(" + Number(axes) + ")"); }
void RecordingComponent::ClearAllAxesRecordInfo() { Record("ClearAllAxesRecordInfo()"); }
void RecordingComponent::MoveAxes(int step) { Record("MoveAxes(" + Number(step) + ")"); }
void RecordingComponent::SetNetPlayTime(const char* time, int value) {
    Record("SetNetPlayTime(" + Quoted(time) + ", " + Number(value) + ")");
}
void RecordingComponent::SetShowType(int type) { Record("SetShowType(" + Number(type) + ")"); }
void RecordingComponent::SetAxesShowNumber(int number) { Record("SetAxesShowNumber(" + Number(number) + ")"); }
void RecordingComponent::SetSelectionByTime(int first, bool flag, int second) {
    Record("SetSelectionByTime(" + Number(first) + ", " + Flag(flag) + ", " + Number(second) + ")");
}
bool RecordingComponent::SetSearchBeginTime(const char* time, bool flag) {
    Record("SetSearchBeginTime(" + Quoted(time) + ", " + Flag(flag) + ")");
    return answer;
}
void RecordingComponent::ShowSecAxes(bool show) { Record("ShowSecAxes(" + Flag(show) + ")"); }
void RecordingComponent::Reserved17() { Record("Reserved17()"); }
void RecordingComponent::SetUI(const char* description) { Record("SetUI(" + Quoted(description) + ")"); }
bool RecordingComponent::SetAxesSectionParam(bool flag, int first, int second) {
    Record("SetAxesSectionParam(" + Flag(flag) + ", " + Number(first) + ", " + Number(second) + ")");
    return answer;
}
bool RecordingComponent::SetProtolForWeb(const char* protocol) {
    Record("SetProtolForWeb(" + Quoted(protocol) + ")");
    return answer;
}

RecordingSource::~RecordingSource() {
    // Frees components that were never given back. A test can still find them in `live` until
    // then.
    for (RecordingComponent* component : live) delete component;
}

TimelineComponent* RecordingSource::GetComponent() {
    // Logged before the availability check, so a request that gets null is visible too.
    calls.push_back({"GetComponent()", CurrentModuleState() == &PluginModuleState()});
    if (!available) return nullptr;
    RecordingComponent* component = new RecordingComponent(calls);
    // The answer is copied once, at creation. Changing it on the source later does not reach
    // components already handed out.
    component->answer = answer;
    live.push_back(component);
    return component;
}

void RecordingSource::ReleaseComponent(TimelineComponent* component) {
    calls.push_back({"ReleaseComponent()", CurrentModuleState() == &PluginModuleState()});
    auto found = std::find(live.begin(), live.end(), component);
    // A pointer this source does not hold, such as one released before, is logged but not deleted.
    if (found == live.end()) return;
    delete *found;
    live.erase(found);
}

std::vector<std::string> RecordingSource::Descriptions() const {
    std::vector<std::string> descriptions;
    // Leaves out the module state flag, so that tests can compare the log with a plain list of
    // strings.
    for (const ComponentCall& call : calls) descriptions.push_back(call.description);
    return descriptions;
}
