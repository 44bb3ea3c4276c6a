// Turning payload fields into the arguments of a page callback.
#ifndef NPMORVANE_EVENT_ARGUMENTS_H
#define NPMORVANE_EVENT_ARGUMENTS_H

#include <cstddef>
#include <cstdint>

#include "entry/NpapiRecords.h"
#include "relay/ClockText.h"

// A field's number, and where the field ends: at its separator "|", or at
// the end of the text when it has none.
struct FieldRead {
    int64_t number;
    const char* end;
};

// Reads the field at `begin`. The number is read as atoi reads it (leading
// white space, an optional sign, the digits up to the first other
// character; no digits give 0), but without overflow: it saturates at 2^62,
// far beyond any 32-bit field. The character at `end` must be one that is
// no digit, as a payload's '\0' is.
FieldRead ReadField(const char* begin, const char* end);

// The number of the field that runs from `begin` to `end`.
inline int64_t FieldNumber(const char* begin, const char* end) { return ReadField(begin, end).number; }

// A number for the page: an Int32 where it fits, otherwise an exact Double.
inline void SetNumberArgument(NPVariant& argument, int64_t value) {
    if (value >= INT32_MIN && value <= INT32_MAX) {
        argument.type = NPVariantType_Int32;
        argument.value.intValue = static_cast<int32_t>(value);
        return;
    }
    argument.type = NPVariantType_Double;
    argument.value.doubleValue = static_cast<double>(value);
}

// A String argument pointing at the clock text, which must outlive the call.
inline NPVariant TextArgument(const ClockText& clock) {
    NPVariant argument;
    argument.type = NPVariantType_String;
    argument.value.stringValue.UTF8Characters = clock.text;
    argument.value.stringValue.UTF8Length = clock.length;
    return argument;
}

#endif
