/*
 * Splits a count of seconds into hours, minutes and seconds, working on the magnitude and putting
 * the sign back on each part that is not 0.
 */
#include "relay/ClockText.h"

#include "relay/Decimal.h"

void WriteClockText(ClockText& clock, int64_t seconds) {
    const bool negative = seconds < 0;
    // Subtracting in unsigned arithmetic keeps INT64_MIN exact, where negating it as a signed
    // value would overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
    // Every count a message carries fits in 32 bits, where the parts are had
    // without 64-bit division.
    uint64_t hours;
    uint32_t below;
    if (magnitude <= UINT32_MAX) {
        hours = static_cast<uint32_t>(magnitude) / 3600;
        below = static_cast<uint32_t>(magnitude) % 3600;
    } else {
        hours = DivideWide(magnitude, 3600, below);
    }
    const uint32_t minutes = below / 60;
    const uint32_t rest = below % 60;
    char* at = clock.text;
    // For -3605 the parts are 1, 0 and 5, which gives "-1:0:-5".
    if (negative && hours != 0) *at++ = '-';
    at += WriteWideUnsigned(at, hours);
    *at++ = ':';
    if (negative && minutes != 0) *at++ = '-';
    at += WriteUnsigned(at, minutes);
    *at++ = ':';
    if (negative && rest != 0) *at++ = '-';
    at += WriteUnsigned(at, rest);
    *at = '\0';
    clock.length = static_cast<uint32_t>(at - clock.text);
}
