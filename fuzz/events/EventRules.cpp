/*
 * Works out which arguments a page callback should get for a component message and compares them
 * with those it did get. FiredEvent turns a message into an index that selects both the name in
 * kFiredEventName and the argument list in CallbackArguments. ArgumentsMatch then holds that list
 * against the browser's variants. No state is kept between calls.
 */
#include "EventRules.h"

#include <cstdio>
#include <cstring>

// In message order, since FiredEvent's result is the index; the last entry must stay at
// kHoldingEvent.
const char* const kFiredEventName[kFiredEvents] = {
    "OnOpenNetPlayByTime",
    "BackUpBeginTimeChanged",
    "BackUpEndTimeChanged",
    "OnHoldingMouseByTime",
};

namespace {

// WM_USER + 100, so the four events take 0x0464 to 0x0467.
constexpr unsigned kFirstComponentMessage = 0x0400 + 100;

ExpectedArgument Int32(int32_t number) { return {host::NPVariantType_Int32, number, 0, {}}; }

// A number of the page: Int32 when it fits, otherwise the exact Double.
ExpectedArgument Number(uint32_t number) {
    // 2147483648 would turn negative as an Int32, so it becomes the Double 2147483648.0.
    if (number <= 2147483647u) return Int32(static_cast<int32_t>(number));
    return {host::NPVariantType_Double, 0, static_cast<double>(number), {}};
}

ExpectedArgument Text(const std::string& text) { return {host::NPVariantType_String, 0, 0, text}; }

bool Matches(const ExpectedArgument& expected, const host::NPVariant& actual) {
    if (actual.type != expected.type) return false;
    switch (expected.type) {
    case host::NPVariantType_Int32:
        return actual.value.intValue == expected.number;
    case host::NPVariantType_Double:
        return actual.value.doubleValue == expected.exact;
    case host::NPVariantType_String: {
        const host::NPString& text = actual.value.stringValue;
        // The length is compared first, which keeps memcmp inside the expected text.
        return text.UTF8Length == expected.text.size() &&
               std::memcmp(text.UTF8Characters, expected.text.data(), expected.text.size()) == 0 &&
               text.UTF8Characters[text.UTF8Length] == '\0';
    }
    default:
        return false;
    }
}

}  // namespace

int FiredEvent(unsigned message) {
    if (message < kFirstComponentMessage || message >= kFirstComponentMessage + kFiredEvents) return -1;
    return static_cast<int>(message - kFirstComponentMessage);
}

std::string ClockText(uint32_t seconds) {
    char text[32];
    // 3661 gives "1:1:1"; the largest value, 4294967295, gives "1193046:28:15".
    std::snprintf(text, sizeof text, "%u:%u:%u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

std::vector<ExpectedArgument> CallbackArguments(int event, uint32_t wParam, int32_t lParam, int32_t first,
                                                int32_t second) {
    switch (event) {
    case 0:
        // Here lParam comes before the text made from wParam; the default case puts wParam first.
        return {Int32(lParam), Text(ClockText(wParam))};
    case kHoldingEvent:
        return {Int32(first), Int32(second), Text(ClockText(wParam))};
    default:
        return {Number(wParam), Int32(lParam)};
    }
}

bool ArgumentsMatch(const std::vector<ExpectedArgument>& expected, const host::NPVariant* args, uint32_t argCount) {
    // Equal counts keep expected[i] in range below.
    if (argCount != expected.size()) return false;
    for (uint32_t i = 0; i < argCount; ++i) {
        if (!Matches(expected[i], args[i])) return false;
    }
    return true;
}
