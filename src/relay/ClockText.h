// The clock text of a count of seconds: hours, minutes and seconds joined
// by ":" with no padding ("1:2:5"); the parts of a negative count are the
// negated parts of its magnitude, each with its "-" unless it is 0
// ("-1:-2:-5").
#ifndef NPMORVANE_CLOCK_TEXT_H
#define NPMORVANE_CLOCK_TEXT_H

#include <cstdint>

struct ClockText {
    char text[64];
    uint32_t length;
};

// Writes the clock text of `seconds` into `clock`.
void WriteClockText(ClockText& clock, int64_t seconds);

#endif
