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

bool PluginInstance::EnlargeAxes(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                 NPVariant*) noexcept {
    // The component is tested first, so without one the arguments are neither checked nor noted in
    // the log. The check also guards the indexing below: with one argument it fails on the count
    // and args[1] is not read.
    if (instance.component == nullptr || !ArgumentsAre<Number, Number>(args, argCount)) return false;
    // VariantToInt takes whatever is not an Int32 for a double, so it relies on the Number check
    // before it. 2.9 arrives as 2 and -2.9 as -2.
    instance.component->EnlargeAxes(VariantToInt(args[0]), VariantToInt(args[1]));
    return true;
}

bool PluginInstance::SetSelectionByTime(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                        NPVariant*) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Number, Flag, Number>(args, argCount)) return false;
    // The flag is read straight from the variant's union, which holds a boolean only because the
    // check demanded one. A page that passes 1 instead of true is refused, not converted.
    instance.component->SetSelectionByTime(VariantToInt(args[0]), args[1].value.boolValue, VariantToInt(args[2]));
    return true;
}

bool PluginInstance::MoveAxes(PluginInstance& instance, const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Number>(args, argCount)) return false;
    // A double outside the int range wraps instead of being refused: 3000000000 arrives as
    // -1294967296.
    instance.component->MoveAxes(VariantToInt(args[0]));
    return true;
}

bool PluginInstance::AddRecordInfo(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                   NPVariant*) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Number, Text>(args, argCount)) return false;
    // A browser string is counted and need not end in a zero, while the component is given only a
    // pointer. The copy supplies that end. It reads stringValue without a test of its own, so it
    // must follow the Text check.
    TextCopy record(args[1].value.stringValue);
    if (!record) return false;
    // The pointer is good until this method returns, when the copy gives its block back to the
    // browser.
    instance.component->AddRecordInfo(VariantToInt(args[0]), record.Text());
    return true;
}

// Takes no arguments and does not look at those a page passes, so the component is the only
// condition.
bool PluginInstance::ClearAllAxesRecordInfo(PluginInstance& instance, const NPVariant*, uint32_t, NPVariant*) noexcept {
    if (instance.component == nullptr) return false;
    instance.component->ClearAllAxesRecordInfo();
    return true;
}

bool PluginInstance::SetNetPlayTime(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                    NPVariant*) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Text, Number>(args, argCount)) return false;
    TextCopy time(args[0].value.stringValue);
    // This fails only when there was no copy. An empty string is copied as a single zero byte and
    // passes, so the component receives an empty text, not null.
    if (!time) return false;
    instance.component->SetNetPlayTime(time.Text(), VariantToInt(args[1]));
    return true;
}

bool PluginInstance::ClearRecordInfo(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                     NPVariant*) noexcept {
    // Only the kind is checked here; the converted number goes to the component as it is, negative
    // values included.
    if (instance.component == nullptr || !ArgumentsAre<Number>(args, argCount)) return false;
    instance.component->ClearRecordInfo(VariantToInt(args[0]));
    return true;
}

bool PluginInstance::EnableBackUpTimeSelect(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                            NPVariant* result) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Number, Flag>(args, argCount)) return false;
    // Two answers leave this method. The return value says that the call was made, and the result
    // carries the component's own answer, so a false from the component reaches the page as a
    // value and not as a failed call.
    SetBoolResult(result, instance.component->EnableBackUpTimeSelect(VariantToInt(args[0]), args[1].value.boolValue));
    return true;
}

bool PluginInstance::SetShowType(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                 NPVariant*) noexcept {
    // The result parameter has no name because nothing is written to it. The page then receives
    // the false that DispatchMember stored beforehand, even though the call succeeded.
    if (instance.component == nullptr || !ArgumentsAre<Number>(args, argCount)) return false;
    instance.component->SetShowType(VariantToInt(args[0]));
    return true;
}

bool PluginInstance::SetAxesShowNumber(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                       NPVariant*) noexcept {
    // Arguments after the first do not matter: a call with 4 and a string still passes 4 on.
    if (instance.component == nullptr || !ArgumentsAre<Number>(args, argCount)) return false;
    instance.component->SetAxesShowNumber(VariantToInt(args[0]));
    return true;
}

bool PluginInstance::SetTimeCursorEnable(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                         NPVariant* result) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Number, Flag>(args, argCount)) return false;
    // The result is written only after the component has answered; a refused call leaves the false
    // from DispatchMember in place.
    SetBoolResult(result, instance.component->SetTimeCursorEnable(VariantToInt(args[0]), args[1].value.boolValue));
    return true;
}

bool PluginInstance::SetSearchBeginTime(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                        NPVariant* result) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Text, Flag>(args, argCount)) return false;
    TextCopy time(args[0].value.stringValue);
    if (!time) return false;
    // The answer is stored as a plain boolean, so it does not depend on the text copy that is
    // freed on return.
    SetBoolResult(result, instance.component->SetSearchBeginTime(time.Text(), args[1].value.boolValue));
    return true;
}

bool PluginInstance::AddRecordToSecAxes(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                        NPVariant*) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Text>(args, argCount)) return false;
    TextCopy record(args[0].value.stringValue);
    if (!record) return false;
    // The page names no axes here. The call equals AddRecordInfo with -1 as its number, so both
    // methods reach the component by the same operation.
    instance.component->AddRecordInfo(kSecondaryAxes, record.Text());
    return true;
}

bool PluginInstance::ShowSecAxes(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                 NPVariant* result) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Flag>(args, argCount)) return false;
    // Unlike its neighbours with a result, this method stores a fixed true: it says that the call
    // was made and nothing about what the component did.
    instance.component->ShowSecAxes(args[0].value.boolValue);
    SetBoolResult(result, true);
    return true;
}

bool PluginInstance::SetUI(PluginInstance& instance, const NPVariant* args, uint32_t argCount, NPVariant*) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Text>(args, argCount)) return false;
    TextCopy description(args[0].value.stringValue);
    // Without a copy the method answers false before the component is touched, so a shortage of
    // memory changes nothing there.
    if (!description) return false;
    instance.component->SetUI(description.Text());
    return true;
}

bool PluginInstance::SetAxesSectionParam(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                         NPVariant* result) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Flag, Number, Number>(args, argCount)) return false;
    // The flag comes first in this method. Both numbers are converted separately, so one may be an
    // Int32 and the other a double: true, 3 and 7.8 arrive as true, 3 and 7.
    SetBoolResult(result, instance.component->SetAxesSectionParam(args[0].value.boolValue, VariantToInt(args[1]),
                                                                  VariantToInt(args[2])));
    return true;
}

bool PluginInstance::setProtolForWeb(PluginInstance& instance, const NPVariant* args, uint32_t argCount,
                                     NPVariant* result) noexcept {
    if (instance.component == nullptr || !ArgumentsAre<Text>(args, argCount)) return false;
    TextCopy protocol(args[0].value.stringValue);
    if (!protocol) return false;
    // The component's method starts with a capital, the page's name with a small letter.
    // Identifiers distinguish the two, so the page must use the spelling in the member table.
    SetBoolResult(result, instance.component->SetProtolForWeb(protocol.Text()));
    return true;
}
