/*
 * Predicts what a call of a script member must produce, without making the call. MemberRow turns a
 * name into a row, and ExpectCall uses that row to find the argument kinds, the component
 * operation and the result rule in kMethods. Arguments that pass the type checks are converted by
 * NumberRule and TextBlock and gathered into one ComponentCall, while row 0 takes a separate path
 * through ExpectListener. The answer depends only on the arguments and the Situation, since the
 * tables are constant and nothing is kept between calls.
 */
#include "MemberRules.h"

#include <cmath>
#include <cstring>
#include <vector>

// The position of a name is its row number. kMethods and the two row constants below rely on the
// same order, so a name can only move together with them.
const char* const kMemberName[kMemberNames] = {
    "AddEventListener",    "EnlargeAxes",           "SetSelectionByTime", "MoveAxes",
    "AddRecordInfo",       "ClearAllAxesRecordInfo", "SetNetPlayTime",     "ClearRecordInfo",
    "EnableBackUpTimeSelect", "SetShowType",        "SetAxesShowNumber",  "SetTimeCursorEnable",
    "SetSearchBeginTime",  "AddRecordToSecAxes",    "ShowSecAxes",        "SetUI",
    "SetAxesSectionParam", "setProtolForWeb",
};

// Only membership counts here, so the order is free. Names are compared exactly, including case.
const char* const kListenerName[kListenerNames] = {
    "StateChanged",        "DeviceDisconnected",     "ReturnWindInfo",     "ReturnPlayState",
    "ReturnDevInfo",       "Talk",                   "DeviceReConnected",  "RButtonDown",
    "ConfigJScript",       "RegionChanged",          "ManualTrack",        "OutPutShapeRect",
    "OutPutModuleRect",    "OutPutFilterRect",       "TranslateFunc",      "ResolutionChange",
    "PlaybackRecordfileFailed", "RecordDiskFull",    "QueryCarPicData",    "ProgressInfo",
    "ReturnTrafficInfo",   "PictureStateChanged",    "VehiclePic",         "ReturnAlarmInfo",
    "StateInfo",           "InsertLocalFile",        "InsertNetRecordFileInfo", "FileDialogInfo",
    "OnOpenNetPlayByTime", "BackUpBeginTimeChanged", "BackUpEndTimeChanged", "OnHoldingMouseByTime",
};

namespace {

enum class Kind { Number, Flag, Text };
// What the page receives from an accepted call: LeftFalse keeps the default false, ComponentAnswer
// passes on the component's own bool, and True ignores it.
enum class Result { LeftFalse, ComponentAnswer, True };

struct Method {
    // Both the types by position and the least number of arguments. Arguments beyond this list are
    // ignored.
    std::vector<Kind> kinds;
    Operation operation;
    Result result;
};

// By member row; row 0, the listener registry, has rules of its own.
const Method kMethods[kMemberNames] = {
    {{}, Operation::Reserved, Result::LeftFalse},
    {{Kind::Number, Kind::Number}, Operation::EnlargeAxes, Result::LeftFalse},
    {{Kind::Number, Kind::Flag, Kind::Number}, Operation::SetSelectionByTime, Result::LeftFalse},
    {{Kind::Number}, Operation::MoveAxes, Result::LeftFalse},
    {{Kind::Number, Kind::Text}, Operation::AddRecordInfo, Result::LeftFalse},
    {{}, Operation::ClearAllAxesRecordInfo, Result::LeftFalse},
    {{Kind::Text, Kind::Number}, Operation::SetNetPlayTime, Result::LeftFalse},
    {{Kind::Number}, Operation::ClearRecordInfo, Result::LeftFalse},
    {{Kind::Number, Kind::Flag}, Operation::EnableBackUpTimeSelect, Result::ComponentAnswer},
    {{Kind::Number}, Operation::SetShowType, Result::LeftFalse},
    {{Kind::Number}, Operation::SetAxesShowNumber, Result::LeftFalse},
    {{Kind::Number, Kind::Flag}, Operation::SetTimeCursorEnable, Result::ComponentAnswer},
    {{Kind::Text, Kind::Flag}, Operation::SetSearchBeginTime, Result::ComponentAnswer},
    // The further axes are the record operation's axes -1.
    {{Kind::Text}, Operation::AddRecordInfo, Result::LeftFalse},
    {{Kind::Flag}, Operation::ShowSecAxes, Result::True},
    {{Kind::Text}, Operation::SetUI, Result::LeftFalse},
    {{Kind::Flag, Kind::Number, Kind::Number}, Operation::SetAxesSectionParam, Result::ComponentAnswer},
    {{Kind::Text}, Operation::SetProtolForWeb, Result::ComponentAnswer},
};
// Rows count from 0, so these must follow any change in the order of kMemberName.
constexpr int kAddRecordToSecAxesRow = 13;
constexpr int kClearAllAxesRecordInfoRow = 5;

// Types are matched without coercion: the text "3" is no Number, and the number 1 is no Flag.
bool IsOf(const NPVariant& value, Kind kind) {
    switch (kind) {
    case Kind::Number:
        return value.type == NPVariantType_Int32 || value.type == NPVariantType_Double;
    case Kind::Flag:
        return value.type == NPVariantType_Bool;
    case Kind::Text:
        return value.type == NPVariantType_String;
    }
    return false;
}

// The largest uint32_t. A text of this length plus its zero byte has no 32-bit size (the sum wraps
// to 0), so it is refused before memory is requested.
constexpr uint32_t kRefusedLength = 4294967295u;

Expected ExpectListener(const NPVariant* args, uint32_t argCount, const Situation& situation) {
    Expected expected;
    // The types are checked before the unions are read, because only the member that matches the
    // type holds a value.
    if (argCount < 2 || args[0].type != NPVariantType_String || args[1].type != NPVariantType_Object) return expected;
    const NPString& name = args[0].value.stringValue;
    if (name.UTF8Length == kRefusedLength) return expected;
    // The request counts even when it fails, so a failed allocation gives requests 1 and answer
    // false.
    expected.requests = 1;
    if (situation.allocationFails) return expected;
    expected.answer = true;
    const std::string text(name.UTF8Characters, name.UTF8Length);
    // The name ends at its first zero byte: "Talk", a zero and "x" registers as "Talk". Without a
    // zero, find gives npos and the whole text stays. An unknown name is still answered true but
    // registers nothing.
    const std::string upToZero = text.substr(0, text.find('\0'));
    if (IsListenerName(upToZero)) {
        expected.registers = true;
        expected.eventName = upToZero;
        expected.callback = args[1].value.objectValue;
    }
    return expected;
}

}  // namespace

int MemberRow(const std::string& name) {
    for (int row = 0; row < kMemberNames; ++row) {
        if (name == kMemberName[row]) return row;
    }
    return -1;
}

bool IsListenerName(const std::string& name) {
    for (const char* listener : kListenerName) {
        if (name == listener) return true;
    }
    return false;
}

// The caller must have checked that the variant is a Number, because whatever is not an Int32 is
// read as a double.
int32_t NumberRule(const NPVariant& number) {
    if (number.type == NPVariantType_Int32) return number.value.intValue;
    const double value = number.value.doubleValue;
    if (std::isnan(value) || std::isinf(value) || std::fabs(value) >= 9223372036854775808.0) return 0;
    // Exact in doubles: an integer below 2^63 and its remainder modulo 2^32.
    double low = std::fmod(std::trunc(value), 4294967296.0);
    // fmod keeps the sign of its dividend, so negative values are lifted into 0 to 2^32 - 1. For
    // example -3.7 truncates to -3 and becomes 4294967293.
    if (low < 0) low += 4294967296.0;
    const uint32_t bits = static_cast<uint32_t>(low);
    // The upper half is shifted down before the cast, so no conversion leaves the int32_t range:
    // 4294967293 gives 2147483645, then -2, then -3.
    return bits <= 2147483647u ? static_cast<int32_t>(bits) : static_cast<int32_t>(bits - 2147483648u) - 2147483647 - 1;
}

// The length decides, not a terminator, so zero bytes inside the text are kept.
std::string TextBlock(const NPString& text) {
    return std::string(text.UTF8Characters, text.UTF8Length) + '\0';
}

Expected ExpectCall(int row, const NPVariant* args, uint32_t argCount, const Situation& situation) {
    if (row < 0 || !situation.attached) return Expected();
    if (row == 0) return ExpectListener(args, argCount, situation);

    Expected expected;
    if (!situation.hasComponent) return expected;
    const Method& method = kMethods[row];
    // This row takes no arguments, so whatever the page passes is ignored.
    if (row != kClearAllAxesRecordInfoRow) {
        if (argCount < method.kinds.size()) return expected;
        for (size_t i = 0; i < method.kinds.size(); ++i) {
            if (!IsOf(args[i], method.kinds[i])) return expected;
        }
    }

    ComponentCall call{method.operation, {}};
    // The -1 goes first so that the values line up with AddRecordInfo, which takes a number and
    // then a text.
    if (row == kAddRecordToSecAxesRow) call.values.push_back(IntValue(-1));
    for (size_t i = 0; i < method.kinds.size(); ++i) {
        switch (method.kinds[i]) {
        case Kind::Number:
            call.values.push_back(IntValue(NumberRule(args[i])));
            break;
        case Kind::Flag:
            call.values.push_back(FlagValue(args[i].value.boolValue));
            break;
        case Kind::Text:
            // Returning here leaves the call unset: values converted so far are dropped and the
            // component is not reached.
            if (args[i].value.stringValue.UTF8Length == kRefusedLength) return expected;
            ++expected.requests;
            if (situation.allocationFails) return expected;
            call.values.push_back(BlockValue(TextBlock(args[i].value.stringValue)));
            break;
        }
    }
    expected.answer = true;
    expected.callsComponent = true;
    expected.call = call;
    expected.result = method.result == Result::True || (method.result == Result::ComponentAnswer && situation.componentAnswer);
    return expected;
}
