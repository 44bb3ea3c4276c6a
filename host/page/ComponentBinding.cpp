#include "ComponentBinding.h"

#include "EngineText.h"
#include "PageErrors.h"
#include "PageRuntime.h"
#include "RunActivity.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace host {

namespace {

// Keys in the engine's stash: the first two hold C++ pointers, the last the script object that
// component.of uses as prototype.
const char StashStandIn[] = "standIn";
const char StashTrace[] = "componentTrace";
const char StashComponent[] = "component";
// Hidden names are out of the page's reach and bypass a proxy's traps.
const char* const ComponentKey = DUK_HIDDEN_SYMBOL("component");

// WM_USER + 100 to WM_USER + 103.
const uint32_t OpenNetPlayByTime = 0x0400 + 100;
const uint32_t BackUpBeginTimeChanged = 0x0400 + 101;
const uint32_t BackUpEndTimeChanged = 0x0400 + 102;
const uint32_t HoldingMouseByTime = 0x0400 + 103;

// The limits are 64 bits wide because the highest unsigned value does not fit a signed 32-bit
// integer.
const int64_t Int32Lowest = -2147483647LL - 1;
const int64_t Int32Highest = 2147483647LL;
const int64_t UInt32Highest = 4294967295LL;

// One call at a time is read into it; it has no destructor to skip when the
// engine unwinds.
KelvoraStandInCall readCall;

StandInControl& StandIn(duk_context* context) {
    auto* standIn = static_cast<StandInControl*>(PageRuntime::StashedPointer(context, StashStandIn));
    if (!standIn->Available())
        ThrowPageError(context, DUK_ERR_ERROR, "component: the kelvoraDll.dll beside the plug-in is not the stand-in");
    return *standIn;
}

// The component kept on the object at index (an element with an embedding,
// or an object from component.of), or null.
void* ComponentOf(duk_context* context, duk_idx_t index) {
    // Reading a property of undefined or null would raise an engine error, so values that are not
    // objects end here. An object without the key yields undefined, for which duk_get_pointer
    // answers null.
    if (!duk_is_object(context, index))
        return nullptr;
    duk_get_prop_string(context, index, ComponentKey);
    void* component = duk_get_pointer(context, -1);
    duk_pop(context);
    return component;
}

// The component that `this` addresses: that of an element for an object
// from component.of(element), else null, which the stand-in takes for the
// most recently attached one.
void* Addressed(duk_context* context) {
    // The global `component` carries no key, and a function called without its object has no
    // usable `this`; both give null.
    duk_push_this(context);
    void* component = ComponentOf(context, -1);
    duk_pop(context);
    return component;
}

TracingBrowser& Trace(duk_context* context) {
    return *static_cast<TracingBrowser*>(PageRuntime::StashedPointer(context, StashTrace));
}

// The component's messages: the page's constants and the names that
// traces and crash reports give them.
struct NamedMessage {
    const char* name;
    uint32_t message;
};
const NamedMessage ComponentMessages[] = {
    {"WM_OPENNETPLAYBYTIME", OpenNetPlayByTime},
    {"WM_BACKUPBEGINTIMECHANGED", BackUpBeginTimeChanged},
    {"WM_BACKUPENDTIMECHANGED", BackUpEndTimeChanged},
    {"WM_HOLDINGMOUSEBYTIME", HoldingMouseByTime},
};

// The number 1127 is 0x0400 + 103 and gives "WM_HOLDINGMOUSEBYTIME"; 16 is in no entry and gives
// "message 0x0010". The buffer has room for eight hex digits, the most a 32-bit number needs.
std::string MessageName(uint32_t message) {
    for (const NamedMessage& named : ComponentMessages)
        if (named.message == message)
            return named.name;
    char number[16];
    std::snprintf(number, sizeof number, "0x%04lX", static_cast<unsigned long>(message));
    return std::string("message ") + number;
}

// Sends with the run's trace and crash report naming the message. Every
// argument is read before, so that no engine error unwinds past the C++
// objects here; the send itself runs page code only in protected calls.
template <typename Send>
duk_ret_t SendNamed(duk_context* context, uint32_t message, const std::string& parameters, Send send) {
    StandInControl& standIn = StandIn(context);
    TracingBrowser& trace = Trace(context);
    intptr_t result = 0;
    // Set as soon as the send returns, so that a failure while tracing the result does not send
    // the message a second time.
    bool sent = false;
    try {
        std::string what = "component message " + MessageName(message) + " (" + parameters + ")";
        // Must live across the send: a crash report lists what is going on at that moment.
        RunActivity activity(what);
        trace.Trace(what);
        result = send(standIn);
        sent = true;
        trace.Trace(what + " answered " + std::to_string(result));
    } catch (...) {
    }
    // When building or tracing the text failed before the send, the message still goes, just
    // without a trace of its result.
    if (!sent)
        result = send(standIn);
    // A double holds a 32-bit result exactly, negative ones included.
    duk_push_number(context, static_cast<double>(result));
    return 1;
}

// Sends message with wParam and lParam taken from the arguments from `first` on.
duk_ret_t SendFromArguments(duk_context* context, const char* function, uint32_t message, duk_idx_t first) {
    // The two ranges differ: all bits set is written 4294967295 as wParam but -1 as lParam, and
    // either form is refused in the other's place.
    auto wParam = static_cast<uint32_t>(RequireWhole(context, first, function, "wParam", 0, UInt32Highest));
    auto lParam = static_cast<int32_t>(RequireWhole(context, first + 1, function, "lParam", Int32Lowest, Int32Highest));
    void* component = Addressed(context);
    // The lambda captures locals by reference, which works because SendNamed calls it before
    // returning and does not keep it.
    return SendNamed(context, message, "wParam " + std::to_string(wParam) + ", lParam " + std::to_string(lParam),
                     [&](StandInControl& standIn) { return standIn.Send(component, message, wParam, lParam); });
}

duk_ret_t Send(duk_context* context) {
    auto message = static_cast<uint32_t>(RequireWhole(context, 0, "component.send", "message", 0, UInt32Highest));
    // The message number is argument 0 here, so wParam starts at 1; the functions with a fixed
    // message start at 0.
    return SendFromArguments(context, "component.send", message, 1);
}

duk_ret_t OpenNetPlay(duk_context* context) {
    return SendFromArguments(context, "component.openNetPlayByTime", OpenNetPlayByTime, 0);
}

duk_ret_t BackUpBegin(duk_context* context) {
    return SendFromArguments(context, "component.backUpBeginTimeChanged", BackUpBeginTimeChanged, 0);
}

duk_ret_t BackUpEnd(duk_context* context) {
    return SendFromArguments(context, "component.backUpEndTimeChanged", BackUpEndTimeChanged, 0);
}

// This message's lParam is a pointer to two integers, which a page cannot form. The page gives the
// integers themselves and SendHoldingMouse delivers them, so SendFromArguments does not fit here.
duk_ret_t HoldingMouse(duk_context* context) {
    const char* function = "component.holdingMouseByTime";
    auto wParam = static_cast<uint32_t>(RequireWhole(context, 0, function, "wParam", 0, UInt32Highest));
    auto first = static_cast<int32_t>(RequireWhole(context, 1, function, "the first integer", Int32Lowest, Int32Highest));
    auto second = static_cast<int32_t>(RequireWhole(context, 2, function, "the second integer", Int32Lowest, Int32Highest));
    void* component = Addressed(context);
    return SendNamed(context, HoldingMouseByTime,
                     "wParam " + std::to_string(wParam) + ", lParam pointing at " + std::to_string(first) + " and " +
                         std::to_string(second),
                     [&](StandInControl& standIn) { return standIn.SendHoldingMouse(component, wParam, first, second); });
}

// Each branch pushes exactly one value, which PushCall then stores; a branch that pushed none
// would make it store the wrong thing.
void PushValue(duk_context* context, const KelvoraStandInValue& value, const std::string& text) {
    switch (value.kind) {
    case KelvoraValueInt:
        duk_push_int(context, value.intValue);
        break;
    case KelvoraValueBool:
        duk_push_boolean(context, value.intValue != 0);
        break;
    case KelvoraValueText:
        PushUtf8(context, text);
        break;
    case KelvoraValueWindow:
        // The page learns only whether there was a window, not its handle.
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

// [ array ] -> [ array ]: call number i put at index.
void PushCall(duk_context* context, StandInControl& standIn, int i, duk_uarridx_t index) {
    // Describes the call in `readCall`, so the caller must have read number i into it just before.
    duk_push_object(context);
    duk_push_string(context, readCall.operation);
    duk_put_prop_string(context, -2, "operation");
    duk_push_array(context);
    try {
        // One text serves the whole call and is given to each value of kind text. If fetching it
        // throws, `values` stays an empty array.
        std::string text = readCall.hasText ? standIn.CallText(i) : std::string();
        // The second bound keeps the loop inside the fixed array even when the count is larger.
        for (int v = 0; v < readCall.valueCount && v < KelvoraStandInMaxValues; ++v) {
            PushValue(context, readCall.values[v], text);
            duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(v));
        }
    } catch (...) {
    }
    duk_put_prop_string(context, -2, "values");
    try {
        PushUtf8(context, standIn.CallDescription(i));
    } catch (...) {
        duk_push_string(context, "");
    }
    duk_put_prop_string(context, -2, "description");
    duk_put_prop_index(context, -2, index);
}

duk_ret_t Calls(duk_context* context) {
    StandInControl& standIn = StandIn(context);
    void* component = Addressed(context);
    duk_push_array(context);
    duk_uarridx_t count = 0;
    // Without an addressed component every call is listed, unlike a send, where null means the
    // latest one. `i` numbers all calls and `count` only those listed: if calls 0 and 2 belong to
    // the component, they land at 0 and 1 without a hole.
    for (int i = 0; standIn.GetCall(i, readCall); ++i)
        if (!component || readCall.component == component)
            PushCall(context, standIn, i, count++);
    return 1;
}

// component.of(element): the same functions, addressed to the component of
// the element's embedding.
duk_ret_t Of(duk_context* context) {
    void* component = ComponentOf(context, 0);
    if (!component)
        return ThrowPageError(context, DUK_ERR_TYPE_ERROR,
                              "component.of: not an element with a component of the plug-in");
    // The prototype comes from the stash and not from the global name, so this works even after
    // the page has assigned something else to `component`.
    duk_push_object(context);
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, StashComponent);
    // The stack is element, new object, stash, prototype: -3 is the new object. The call takes the
    // prototype off, and the pop below removes the stash.
    duk_set_prototype(context, -3);
    duk_pop(context);
    duk_push_pointer(context, component);
    duk_put_prop_string(context, -2, ComponentKey);
    return 1;
}

duk_ret_t Reset(duk_context* context) {
    StandIn(context).Reset();
    return 0;
}

const char AnswerOperations[] =
    "EnableBackUpTimeSelect, SetTimeCursorEnable, SetSearchBeginTime, SetAxesSectionParam or SetProtolForWeb";

duk_ret_t SetAnswer(duk_context* context) {
    StandInControl& standIn = StandIn(context);
    // Duktape counts symbols as strings, hence the second test.
    if (!duk_is_string(context, 0) || duk_is_symbol(context, 0))
        return ThrowPageError(context, DUK_ERR_TYPE_ERROR, "component.setAnswer: the operation must be a text: %s",
                              AnswerOperations);
    // Nothing is converted: 0, 1 or a missing argument is refused.
    if (!duk_is_boolean(context, 1))
        return ThrowPageError(context, DUK_ERR_TYPE_ERROR, "component.setAnswer: the answer must be true or false, not %s",
                              duk_safe_to_string(context, 1));
    const char* operation = duk_get_string(context, 0);
    if (!standIn.SetAnswer(operation, duk_get_boolean(context, 1) != 0))
        return ThrowPageError(context, DUK_ERR_RANGE_ERROR, "component.setAnswer: no bool answer for operation '%s'; the operations are %s",
                              operation, AnswerOperations);
    return 0;
}

duk_ret_t SetModuleAvailable(duk_context* context) {
    StandInControl& standIn = StandIn(context);
    if (!duk_is_boolean(context, 0))
        return ThrowPageError(context, DUK_ERR_TYPE_ERROR,
                              "component.setModuleAvailable: the value must be true or false, not %s",
                              duk_safe_to_string(context, 0));
    standIn.SetModuleAvailable(duk_get_boolean(context, 0) != 0);
    return 0;
}

// The receiving object must be on top of the stack. Duktape fills missing arguments with undefined
// and drops extra ones to match the count, so the functions can read their fixed indices without
// checking how many were passed.
void PutFunction(duk_context* context, const char* name, duk_c_function function, duk_idx_t arguments) {
    duk_push_c_function(context, function, arguments);
    duk_put_prop_string(context, -2, name);
}

void PutNumber(duk_context* context, const char* name, uint32_t number) {
    duk_push_uint(context, number);
    duk_put_prop_string(context, -2, name);
}

}  // namespace

void InstallComponentBinding(duk_context* context, StandInControl& standIn, TracingBrowser& trace) {
    // Only the addresses are stored, so both objects must outlive the use of the page's functions.
    PageRuntime::StashPointer(context, StashStandIn, &standIn);
    PageRuntime::StashPointer(context, StashTrace, &trace);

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
    PutFunction(context, "of", Of, 1);
    for (const NamedMessage& named : ComponentMessages)
        PutNumber(context, named.name, named.message);
    // The object goes both to the stash, for component.of, and to the global name. Hence the
    // duplicate: each put takes one reference off the stack.
    duk_push_global_stash(context);
    duk_dup(context, -2);
    duk_put_prop_string(context, -2, StashComponent);
    duk_pop(context);
    duk_put_global_string(context, "component");
}

void SetElementComponent(duk_context* context, duk_idx_t element, void* component) {
    duk_push_pointer(context, component);
    // The pushed pointer moves a relative index by one, so -1 becomes -2; an index from the bottom
    // stays as it is. A null component is stored too, and component.of then refuses the element.
    duk_put_prop_string(context, element < 0 ? element - 1 : element, ComponentKey);
}

}  // namespace host
