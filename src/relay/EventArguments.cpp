#include "relay/EventArguments.h"

#include "relay/Decimal.h"

namespace {

constexpr uint64_t kSaturation = uint64_t(1) << 62;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void AppendNumber(ClockText& clock, int64_t value) {
    clock.length += static_cast<uint32_t>(WriteDecimal(clock.text + clock.length, value));
}

}  // namespace

int64_t FieldNumber(const char* begin, const char* end) {
    const char* at = begin;
    while (at != end && IsSpace(*at)) ++at;
    bool negative = false;
    if (at != end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    uint64_t value = 0;
    // Tested before it grows, so that the value never wraps.
    for (; at != end && *at >= '0' && *at <= '9'; ++at) {
        const uint64_t digit = static_cast<uint64_t>(*at - '0');
        value = value > (kSaturation - digit) / 10 ? kSaturation : value * 10 + digit;
    }
    const int64_t magnitude = static_cast<int64_t>(value);
    return negative ? -magnitude : magnitude;
}

NPVariant NumberArgument(int64_t value) {
    NPVariant argument;
    if (value >= INT32_MIN && value <= INT32_MAX) {
        argument.type = NPVariantType_Int32;
        argument.value.intValue = static_cast<int32_t>(value);
    } else {
        argument.type = NPVariantType_Double;
        argument.value.doubleValue = static_cast<double>(value);
    }
    return argument;
}

ClockText MakeClockText(int64_t seconds) {
    ClockText clock;
    clock.length = 0;
    AppendNumber(clock, seconds / 3600);
    clock.text[clock.length++] = ':';
    AppendNumber(clock, seconds % 3600 / 60);
    clock.text[clock.length++] = ':';
    AppendNumber(clock, seconds % 60);
    clock.text[clock.length] = '\0';
    return clock;
}

NPVariant TextArgument(const ClockText& clock) {
    NPVariant argument;
    argument.type = NPVariantType_String;
    argument.value.stringValue.UTF8Characters = clock.text;
    argument.value.stringValue.UTF8Length = clock.length;
    return argument;
}
