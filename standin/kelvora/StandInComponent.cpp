#include "StandInComponent.h"

#include "CallBuilder.h"
#include "StandInState.h"

namespace {

bool ChosenAnswer(const char* operation)
{
    return StandInState::Instance().Answer(operation);
}

}

void StandInComponent::Reserved0() noexcept
{
    CallBuilder("Reserved0", 0, this).Record();
}

void StandInComponent::AttachWindow(HWND attached, int first, int second) noexcept
{
    window = attached;
    attachOrder = StandInState::Instance().NextAttachOrder();
    CallBuilder("AttachWindow", 1, this).Window(attached).Int(first).Int(second).Record();
    control.Create(attached);
}

void StandInComponent::ResizeToWindow() noexcept
{
    CallBuilder("ResizeToWindow", 2, this).Record();
    control.Fit();
}

bool StandInComponent::EnableBackUpTimeSelect(int value, bool enable) noexcept
{
    CallBuilder("EnableBackUpTimeSelect", 3, this).Int(value).Bool(enable).Record();
    // The answer is looked up after recording, so a call that is told false still shows up in the
    // record.
    return ChosenAnswer("EnableBackUpTimeSelect");
}

bool StandInComponent::SetTimeCursorEnable(int value, bool enable) noexcept
{
    CallBuilder("SetTimeCursorEnable", 4, this).Int(value).Bool(enable).Record();
    return ChosenAnswer("SetTimeCursorEnable");
}

void StandInComponent::EnlargeAxes(int first, int second) noexcept
{
    CallBuilder("EnlargeAxes", 5, this).Int(first).Int(second).Record();
}

void StandInComponent::Reserved6() noexcept
{
    CallBuilder("Reserved6", 6, this).Record();
}

void StandInComponent::AddRecordInfo(int axes, const char* text) noexcept
{
    // The caller frees the text right after the call, so the record needs its own copy before this
    // returns.
    CallBuilder("AddRecordInfo", 7, this).Int(axes).Text(text).Record();
}

void StandInComponent::ClearRecordInfo(int axes) noexcept
{
    CallBuilder("ClearRecordInfo", 8, this).Int(axes).Record();
}

void StandInComponent::ClearAllAxesRecordInfo() noexcept
{
    CallBuilder("ClearAllAxesRecordInfo", 9, this).Record();
}

void StandInComponent::MoveAxes(int value) noexcept
{
    CallBuilder("MoveAxes", 10, this).Int(value).Record();
}

void StandInComponent::SetNetPlayTime(const char* text, int value) noexcept
{
    CallBuilder("SetNetPlayTime", 11, this).Text(text).Int(value).Record();
}

void StandInComponent::SetShowType(int type) noexcept
{
    CallBuilder("SetShowType", 12, this).Int(type).Record();
}

void StandInComponent::SetAxesShowNumber(int number) noexcept
{
    CallBuilder("SetAxesShowNumber", 13, this).Int(number).Record();
    control.SetAxes(number);
}

void StandInComponent::SetSelectionByTime(int first, bool flag, int second) noexcept
{
    CallBuilder("SetSelectionByTime", 14, this).Int(first).Bool(flag).Int(second).Record();
    control.SetSelection(first, second);
}

bool StandInComponent::SetSearchBeginTime(const char* text, bool flag) noexcept
{
    CallBuilder("SetSearchBeginTime", 15, this).Text(text).Bool(flag).Record();
    return ChosenAnswer("SetSearchBeginTime");
}

void StandInComponent::ShowSecAxes(bool show) noexcept
{
    CallBuilder("ShowSecAxes", 16, this).Bool(show).Record();
}

void StandInComponent::Reserved17() noexcept
{
    CallBuilder("Reserved17", 17, this).Record();
}

void StandInComponent::SetUI(const char* text) noexcept
{
    CallBuilder("SetUI", 18, this).Text(text).Record();
}

bool StandInComponent::SetAxesSectionParam(bool flag, int first, int second) noexcept
{
    CallBuilder("SetAxesSectionParam", 19, this).Bool(flag).Int(first).Int(second).Record();
    return ChosenAnswer("SetAxesSectionParam");
}

bool StandInComponent::SetProtolForWeb(const char* text) noexcept
{
    CallBuilder("SetProtolForWeb", 20, this).Text(text).Record();
    return ChosenAnswer("SetProtolForWeb");
}
