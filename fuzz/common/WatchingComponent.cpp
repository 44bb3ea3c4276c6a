/*
 * Writes down each call made on the component as an operation with its values, for comparison with
 * values built by IntValue, FlagValue and BlockValue. Texts are looked up in the watching browser,
 * which tells an allocated block from any other string. The operations that return a bool give
 * back the shared answer field. The source lends the component to one holder at a time.
 */
#include "WatchingComponent.h"

#include <cstring>

#include "FuzzCheck.h"

// Compares just the fields its kind uses. Texts must also agree on inBlock, so the same characters
// inside a browser block and outside one are unequal.
bool CallValue::operator==(const CallValue& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
    case Int:
        return number == other.number;
    case Flag:
        return flag == other.flag;
    case Text:
        return inBlock == other.inBlock && block == other.block;
    }
    return false;
}

CallValue IntValue(int number) { return {CallValue::Int, number, false, false, {}}; }
CallValue FlagValue(bool flag) { return {CallValue::Flag, 0, flag, false, {}}; }
CallValue BlockValue(const std::string& block) { return {CallValue::Text, 0, false, true, block}; }

// Copies the bytes during the call, since the block may be freed afterwards. A block is taken at
// its full size, with the terminator and whatever follows it: "ab" in a 4-byte block gives 4
// characters. Any other pointer, one into the middle of a block included, must lead to a
// terminated string, which is read up to its first zero.
CallValue WatchingComponent::Text(const char* text) const {
    uint32_t size = 0;
    if (!browser.BlockSize(text, size)) return {CallValue::Text, 0, false, false, text};
    return BlockValue(std::string(text, size));
}

void WatchingComponent::Record(Operation operation, std::vector<CallValue> values) {
    calls.push_back({operation, std::move(values)});
}

// The plug-in never calls the placeholder slots.
void WatchingComponent::Reserved0() { Record(Operation::Reserved, {}); }
void WatchingComponent::Reserved6() { Record(Operation::Reserved, {}); }
void WatchingComponent::Reserved17() { Record(Operation::Reserved, {}); }

// The window handle stays out of the record, so a comparison covers the two numbers only.
void WatchingComponent::AttachWindow(HWND, int first, int second) {
    Record(Operation::AttachWindow, {IntValue(first), IntValue(second)});
}
void WatchingComponent::ResizeToWindow() { Record(Operation::ResizeToWindow, {}); }
bool WatchingComponent::EnableBackUpTimeSelect(int value, bool enable) {
    Record(Operation::EnableBackUpTimeSelect, {IntValue(value), FlagValue(enable)});
    return answer;
}
bool WatchingComponent::SetTimeCursorEnable(int value, bool enable) {
    Record(Operation::SetTimeCursorEnable, {IntValue(value), FlagValue(enable)});
    return answer;
}
void WatchingComponent::EnlargeAxes(int first, int second) {
    Record(Operation::EnlargeAxes, {IntValue(first), IntValue(second)});
}
void WatchingComponent::AddRecordInfo(int axes, const char* record) {
    Record(Operation::AddRecordInfo, {IntValue(axes), Text(record)});
}
void WatchingComponent::ClearRecordInfo(int axes) { Record(Operation::ClearRecordInfo, {IntValue(axes)}); }
void WatchingComponent::ClearAllAxesRecordInfo() { Record(Operation::ClearAllAxesRecordInfo, {}); }
void WatchingComponent::MoveAxes(int step) { Record(Operation::MoveAxes, {IntValue(step)}); }
void WatchingComponent::SetNetPlayTime(const char* time, int value) {
    Record(Operation::SetNetPlayTime, {Text(time), IntValue(value)});
}
void WatchingComponent::SetShowType(int type) { Record(Operation::SetShowType, {IntValue(type)}); }
void WatchingComponent::SetAxesShowNumber(int number) { Record(Operation::SetAxesShowNumber, {IntValue(number)}); }
void WatchingComponent::SetSelectionByTime(int first, bool flag, int second) {
    Record(Operation::SetSelectionByTime, {IntValue(first), FlagValue(flag), IntValue(second)});
}
bool WatchingComponent::SetSearchBeginTime(const char* time, bool flag) {
    Record(Operation::SetSearchBeginTime, {Text(time), FlagValue(flag)});
    return answer;
}
void WatchingComponent::ShowSecAxes(bool show) { Record(Operation::ShowSecAxes, {FlagValue(show)}); }
void WatchingComponent::SetUI(const char* description) { Record(Operation::SetUI, {Text(description)}); }
bool WatchingComponent::SetAxesSectionParam(bool flag, int first, int second) {
    Record(Operation::SetAxesSectionParam, {FlagValue(flag), IntValue(first), IntValue(second)});
    return answer;
}
bool WatchingComponent::SetProtolForWeb(const char* protocol) {
    Record(Operation::SetProtolForWeb, {Text(protocol)});
    return answer;
}

// Asking again before the release ends the run, as does releasing a component that is not out.
TimelineComponent* OneComponentSource::GetComponent() {
    FUZZ_CHECK(!out);
    out = true;
    return &component;
}

void OneComponentSource::ReleaseComponent(TimelineComponent* given) {
    FUZZ_CHECK(out && given == &component);
    out = false;
}
