#include "relay/EventArguments.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

FieldRead ReadField(const char* begin, const char* end) {
    constexpr uint64_t kSaturation = uint64_t(1) << 62;
    const char* at = begin;
    while (at != end && IsSpace(*at)) ++at;
    bool negative = false;
    if (at != end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    // Nine digits fit in 32 bits, as every field a message writes but the
    // longest unsigned one does; a longer field goes on in 64 bits. Nothing
    // past a saturated value can wrap: it is below 2^63 after the step, and
    // brought back to 2^62.
    uint32_t head = 0;
    for (int count = 0; count < 9 && IsDigit(*at); ++count, ++at) head = head * 10 + static_cast<uint32_t>(*at - '0');
    uint64_t magnitude = head;
    for (; IsDigit(*at); ++at) {
        const uint64_t digit = static_cast<uint64_t>(*at - '0');
        magnitude = magnitude > kSaturation / 10 ? kSaturation : magnitude * 10 + digit;
        if (magnitude > kSaturation) magnitude = kSaturation;
    }
    while (at != end && *at != '|') ++at;
    const int64_t number = static_cast<int64_t>(magnitude);
    return FieldRead{negative ? -number : number, at};
}
