// Turning payload fields into the arguments of a page callback.
#ifndef NPMORVANE_EVENT_ARGUMENTS_H
#define NPMORVANE_EVENT_ARGUMENTS_H

#include <cstddef>
#include <cstdint>

#include "entry/NpapiRecords.h"

// The number a field's text stands for, read as atoi reads it (leading white
// space, an optional sign, the digits up to the first other character; no
// digits give 0), but without overflow: the value saturates far beyond any
// 32-bit field.
int64_t FieldNumber(const char* begin, const char* end);

// A number for the page: an Int32 where it fits, otherwise an exact Double.
NPVariant NumberArgument(int64_t value);

// Hours, minutes and seconds of a count of seconds, joined by ":" with no
// padding ("1:2:5"; negative counts give "-1:-2:-5").
struct ClockText {
    char text[64];
    uint32_t length;
};
ClockText MakeClockText(int64_t seconds);

// A String argument pointing at the clock text, which must outlive the call.
NPVariant TextArgument(const ClockText& clock);

#endif
