// The clock text of a count of seconds: hours, minutes and seconds joined
// by ":" with no padding ("1:2:5"); the parts of a negative count are the
// negated parts of its magnitude, each with its "-" unless it is 0
// ("-1:-2:-5"). The writers for message counts are inline in the firing of
// an event.
#ifndef NPMORVANE_CLOCK_TEXT_H
#define NPMORVANE_CLOCK_TEXT_H

#include <cstdint>

#include "relay/Decimal.h"

struct ClockText {
    char text[64];
    uint32_t length;
};

// Minutes and seconds: below 60, one digit or two.
inline char* WriteBelowHundred(char* out, uint32_t value) {
    if (value < 10) {
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    WritePair(out, value);
    return out + 2;
}

// Writes the clock text of a count that is neither negative nor wider than
// 32 bits, as every count a message carries is.
[[gnu::always_inline]] inline void WriteNarrowClockText(ClockText& clock, uint32_t seconds) {
    char* at = clock.text + WriteUnsigned(clock.text, seconds / 3600);
    *at++ = ':';
    at = WriteBelowHundred(at, seconds % 3600 / 60);
    *at++ = ':';
    at = WriteBelowHundred(at, seconds % 60);
    *at = '\0';
    clock.length = static_cast<uint32_t>(at - clock.text);
}

// Writes the clock text of any count, negative or wider than 32 bits too.
void WriteWideClockText(ClockText& clock, int64_t seconds);

// Writes the clock text of `seconds` into `clock`.
[[gnu::always_inline]] inline void WriteClockText(ClockText& clock, int64_t seconds) {
    if (static_cast<uint64_t>(seconds) <= UINT32_MAX)
        WriteNarrowClockText(clock, static_cast<uint32_t>(seconds));
    else
        WriteWideClockText(clock, seconds);
}

#endif
