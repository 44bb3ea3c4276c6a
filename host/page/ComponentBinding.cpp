#include "ComponentBinding.h"

#include "EngineText.h"
#include "PageRuntime.h"

#include <cstring>
#include <string>

namespace host {

namespace {

const char StashStandIn[] = "standIn";

// WM_USER + 100 to WM_USER + 103.
const uint32_t OpenNetPlayByTime = 0x0400 + 100;
const uint32_t BackUpBeginTimeChanged = 0x0400 + 101;
const uint32_t BackUpEndTimeChanged = 0x0400 + 102;
const uint32_t HoldingMouseByTime = 0x0400 + 103;

// One call at a time is read into it; it has no destructor to skip when the
// engine unwinds.
KelvoraStandInCall readCall;

StandInControl& StandIn(duk_context* context) {
    auto* standIn = static_cast<StandInControl*>(PageRuntime::StashedPointer(context, StashStandIn));
    if (!standIn->Available())
        duk_error(context, DUK_ERR_ERROR, "component: the kelvoraDll.dll beside the plug-in is not the stand-in");
    return *standIn;
}

// Sends message with wParam and lParam taken from the arguments from `first` on.
duk_ret_t SendFromArguments(duk_context* context, uint32_t message, duk_idx_t first) {
    StandInControl& standIn = StandIn(context);
    uint32_t wParam = duk_to_uint32(context, first);
    int32_t lParam = duk_to_int32(context, first + 1);
    duk_push_number(context, static_cast<double>(standIn.Send(message, wParam, lParam)));
    return 1;
}

duk_ret_t Send(duk_context* context) { return SendFromArguments(context, duk_to_uint32(context, 0), 1); }

duk_ret_t SendComponentMessage(duk_context* context, uint32_t message) {
    return SendFromArguments(context, message, 0);
}

duk_ret_t OpenNetPlay(duk_context* context) { return SendComponentMessage(context, OpenNetPlayByTime); }
duk_ret_t BackUpBegin(duk_context* context) { return SendComponentMessage(context, BackUpBeginTimeChanged); }
duk_ret_t BackUpEnd(duk_context* context) { return SendComponentMessage(context, BackUpEndTimeChanged); }

duk_ret_t HoldingMouse(duk_context* context) {
    StandInControl& standIn = StandIn(context);
    uint32_t wParam = duk_to_uint32(context, 0);
    int32_t first = duk_to_int32(context, 1);
    int32_t second = duk_to_int32(context, 2);
    duk_push_number(context, static_cast<double>(standIn.SendHoldingMouse(wParam, first, second)));
    return 1;
}

void PushEngineText(duk_context* context, const char* utf8) {
    try {
        std::string text = Utf8ToEngine(utf8, std::strlen(utf8));
        duk_push_lstring(context, text.data(), text.size());
    } catch (...) {
        duk_push_string(context, "");
    }
}

void PushValue(duk_context* context, const KelvoraStandInValue& value, const KelvoraStandInCall& call) {
    switch (value.kind) {
    case KelvoraValueInt:
        duk_push_int(context, value.intValue);
        break;
    case KelvoraValueBool:
        duk_push_boolean(context, value.intValue != 0);
        break;
    case KelvoraValueText:
        PushEngineText(context, call.text);
        break;
    case KelvoraValueWindow:
        if (value.window)
            duk_push_string(context, "window");
        else
            duk_push_null(context);
        break;
    default:
        duk_push_undefined(context);
        break;
    }
}

duk_ret_t Calls(duk_context* context) {
    StandInControl& standIn = StandIn(context);
    duk_push_array(context);
    for (int i = 0; standIn.GetCall(i, readCall); ++i) {
        duk_push_object(context);
        duk_push_string(context, readCall.operation);
        duk_put_prop_string(context, -2, "operation");
        duk_push_array(context);
        for (int v = 0; v < readCall.valueCount && v < KelvoraStandInMaxValues; ++v) {
            PushValue(context, readCall.values[v], readCall);
            duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(v));
        }
        duk_put_prop_string(context, -2, "values");
        PushEngineText(context, readCall.description);
        duk_put_prop_string(context, -2, "description");
        duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(i));
    }
    return 1;
}

duk_ret_t Reset(duk_context* context) {
    StandIn(context).Reset();
    return 0;
}

duk_ret_t SetAnswer(duk_context* context) {
    StandInControl& standIn = StandIn(context);
    const char* operation = duk_require_string(context, 0);
    bool answer = duk_to_boolean(context, 1) != 0;
    if (!standIn.SetAnswer(operation, answer))
        duk_error(context, DUK_ERR_RANGE_ERROR, "component.setAnswer: no bool answer for operation '%s'", operation);
    return 0;
}

duk_ret_t SetModuleAvailable(duk_context* context) {
    StandInControl& standIn = StandIn(context);
    standIn.SetModuleAvailable(duk_to_boolean(context, 0) != 0);
    return 0;
}

void PutFunction(duk_context* context, const char* name, duk_c_function function, duk_idx_t arguments) {
    duk_push_c_function(context, function, arguments);
    duk_put_prop_string(context, -2, name);
}

void PutNumber(duk_context* context, const char* name, uint32_t number) {
    duk_push_uint(context, number);
    duk_put_prop_string(context, -2, name);
}

}  // namespace

void InstallComponentBinding(duk_context* context, StandInControl& standIn) {
    PageRuntime::StashPointer(context, StashStandIn, &standIn);

    duk_push_object(context);
    PutFunction(context, "openNetPlayByTime", OpenNetPlay, 2);
    PutFunction(context, "backUpBeginTimeChanged", BackUpBegin, 2);
    PutFunction(context, "backUpEndTimeChanged", BackUpEnd, 2);
    PutFunction(context, "holdingMouseByTime", HoldingMouse, 3);
    PutFunction(context, "send", Send, 3);
    PutFunction(context, "calls", Calls, 0);
    PutFunction(context, "reset", Reset, 0);
    PutFunction(context, "setAnswer", SetAnswer, 2);
    PutFunction(context, "setModuleAvailable", SetModuleAvailable, 1);
    PutNumber(context, "WM_OPENNETPLAYBYTIME", OpenNetPlayByTime);
    PutNumber(context, "WM_BACKUPBEGINTIMECHANGED", BackUpBeginTimeChanged);
    PutNumber(context, "WM_BACKUPENDTIMECHANGED", BackUpEndTimeChanged);
    PutNumber(context, "WM_HOLDINGMOUSEBYTIME", HoldingMouseByTime);
    duk_put_global_string(context, "component");
}

}  // namespace host
