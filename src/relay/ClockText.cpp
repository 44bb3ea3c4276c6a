#include "relay/ClockText.h"

void WriteWideClockText(ClockText& clock, int64_t seconds) {
    const bool negative = seconds < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
    const uint64_t hours = magnitude / 3600;
    const uint32_t minutes = static_cast<uint32_t>(magnitude % 3600 / 60);
    const uint32_t rest = static_cast<uint32_t>(magnitude % 60);
    char* at = clock.text;
    if (negative && hours != 0) *at++ = '-';
    at += WriteWideUnsigned(at, hours);
    *at++ = ':';
    if (negative && minutes != 0) *at++ = '-';
    at = WriteBelowHundred(at, minutes);
    *at++ = ':';
    if (negative && rest != 0) *at++ = '-';
    at = WriteBelowHundred(at, rest);
    *at = '\0';
    clock.length = static_cast<uint32_t>(at - clock.text);
}
