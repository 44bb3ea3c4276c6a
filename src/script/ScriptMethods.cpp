// The script methods that drive the timeline component. Each checks its
// arguments before it converts, copies or calls anything, and answers true
// once the component has been called.
#include "component/TimelineComponent.h"
#include "instance/PluginInstance.h"
#include "script/ScriptArguments.h"

namespace {
constexpr ArgumentKind Number = ArgumentKind::Number;
constexpr ArgumentKind Flag = ArgumentKind::Flag;
constexpr ArgumentKind Text = ArgumentKind::Text;
// The record operation's axes value for the further set of axes.
constexpr int kSecondaryAxes = -1;
}  // namespace

bool PluginInstance::EnlargeAxes(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Number, Number>(args, argCount)) return false;
    component->EnlargeAxes(VariantToInt(args[0]), VariantToInt(args[1]));
    return true;
}

bool PluginInstance::SetSelectionByTime(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Number, Flag, Number>(args, argCount)) return false;
    component->SetSelectionByTime(VariantToInt(args[0]), args[1].value.boolValue, VariantToInt(args[2]));
    return true;
}

bool PluginInstance::MoveAxes(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Number>(args, argCount)) return false;
    component->MoveAxes(VariantToInt(args[0]));
    return true;
}

bool PluginInstance::AddRecordInfo(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Number, Text>(args, argCount)) return false;
    TextCopy record(args[1].value.stringValue);
    if (!record) return false;
    component->AddRecordInfo(VariantToInt(args[0]), record.Text());
    return true;
}

bool PluginInstance::ClearAllAxesRecordInfo(const NPVariant*, uint32_t, NPVariant*) noexcept {
    if (component == nullptr) return false;
    component->ClearAllAxesRecordInfo();
    return true;
}

bool PluginInstance::SetNetPlayTime(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Text, Number>(args, argCount)) return false;
    TextCopy time(args[0].value.stringValue);
    if (!time) return false;
    component->SetNetPlayTime(time.Text(), VariantToInt(args[1]));
    return true;
}

bool PluginInstance::ClearRecordInfo(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Number>(args, argCount)) return false;
    component->ClearRecordInfo(VariantToInt(args[0]));
    return true;
}

bool PluginInstance::EnableBackUpTimeSelect(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept {
    if (component == nullptr || !ArgumentsAre<Number, Flag>(args, argCount)) return false;
    SetBoolResult(result, component->EnableBackUpTimeSelect(VariantToInt(args[0]), args[1].value.boolValue));
    return true;
}

bool PluginInstance::SetShowType(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Number>(args, argCount)) return false;
    component->SetShowType(VariantToInt(args[0]));
    return true;
}

bool PluginInstance::SetAxesShowNumber(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Number>(args, argCount)) return false;
    component->SetAxesShowNumber(VariantToInt(args[0]));
    return true;
}

bool PluginInstance::SetTimeCursorEnable(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept {
    if (component == nullptr || !ArgumentsAre<Number, Flag>(args, argCount)) return false;
    SetBoolResult(result, component->SetTimeCursorEnable(VariantToInt(args[0]), args[1].value.boolValue));
    return true;
}

bool PluginInstance::SetSearchBeginTime(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept {
    if (component == nullptr || !ArgumentsAre<Text, Flag>(args, argCount)) return false;
    TextCopy time(args[0].value.stringValue);
    if (!time) return false;
    SetBoolResult(result, component->SetSearchBeginTime(time.Text(), args[1].value.boolValue));
    return true;
}

bool PluginInstance::AddRecordToSecAxes(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Text>(args, argCount)) return false;
    TextCopy record(args[0].value.stringValue);
    if (!record) return false;
    component->AddRecordInfo(kSecondaryAxes, record.Text());
    return true;
}

bool PluginInstance::ShowSecAxes(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept {
    if (component == nullptr || !ArgumentsAre<Flag>(args, argCount)) return false;
    component->ShowSecAxes(args[0].value.boolValue);
    SetBoolResult(result, true);
    return true;
}

bool PluginInstance::SetUI(const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (component == nullptr || !ArgumentsAre<Text>(args, argCount)) return false;
    TextCopy description(args[0].value.stringValue);
    if (!description) return false;
    component->SetUI(description.Text());
    return true;
}

bool PluginInstance::SetAxesSectionParam(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept {
    if (component == nullptr || !ArgumentsAre<Flag, Number, Number>(args, argCount)) return false;
    SetBoolResult(result,
                  component->SetAxesSectionParam(args[0].value.boolValue, VariantToInt(args[1]), VariantToInt(args[2])));
    return true;
}

bool PluginInstance::setProtolForWeb(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept {
    if (component == nullptr || !ArgumentsAre<Text>(args, argCount)) return false;
    TextCopy protocol(args[0].value.stringValue);
    if (!protocol) return false;
    SetBoolResult(result, component->SetProtolForWeb(protocol.Text()));
    return true;
}
