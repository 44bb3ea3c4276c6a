// Turning payload fields into the arguments of a page callback. Everything
// here but the reading of overlong fields is inline in the firing of an
// event.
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

// The digit of c, or a value above 9 when c is no digit.
inline uint64_t DigitOf(char c) { return uint64_t(static_cast<unsigned char>(c)) - '0'; }

// Goes on reading digits after the first ten of a field: `value` is the
// number of those ten and `digit` the digit of the character at `at`. Out
// of line, as no field that the window procedure writes is that long.
uint64_t ReadFurtherDigits(const char*& at, uint64_t value, uint64_t digit);

// The number of the digits from `at` on, moving `at` past them; `digit` is
// DigitOf(*at), which the caller has already read. It saturates at 2^62,
// far beyond any 32-bit field. The digits must be followed by a character
// that is no digit, as a payload's '\0' is: no test of the end.
[[gnu::always_inline]] inline uint64_t ReadDigits(const char*& at, uint64_t digit) {
    uint64_t value = 0;
    // Written out for the ten digits of the longest 32-bit field, and laid
    // out for a digit that goes on: then only the end of the digits costs a
    // taken branch, not each digit.
#pragma GCC unroll 10
    for (int i = 0; i < 10; ++i) {
        if (__builtin_expect(digit > 9, 0)) return value;
        value = value * 10 + digit;
        digit = DigitOf(*++at);
    }
    if (__builtin_expect(digit > 9, 1)) return value;
    return ReadFurtherDigits(at, value, digit);
}

// Moves `at` on to the field's separator "|", or to `end` when it has none.
[[gnu::always_inline]] inline const char* SeparatorAfter(const char* at, const char* end) {
    while (at != end && *at != '|') ++at;
    return at;
}

// Reads the field at `begin` in one pass. The number is read as atoi reads
// it (leading white space, an optional sign, the digits up to the first
// other character; no digits give 0), but without overflow (see
// ReadDigits). The character at `end` must be one that is no digit, as a
// payload's '\0' is.
[[gnu::always_inline]] inline FieldRead ReadField(const char* begin, const char* end) {
    const char* at = begin;
    uint64_t digit = DigitOf(*at);
    // The fields the window procedure writes start with a digit or "-". A
    // field that starts with a digit has a reading of its own, which needs
    // no sign; white space and "+" cost nothing when there are none.
    if (digit <= 9) {
        const int64_t number = static_cast<int64_t>(ReadDigits(at, digit));
        return FieldRead{number, SeparatorAfter(at, end)};
    }
    bool negative = false;
    if (*at == '-') {
        negative = true;
        ++at;
    } else {
        while (at != end && (*at == ' ' || (*at >= '\t' && *at <= '\r'))) ++at;
        if (at != end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    }
    const int64_t magnitude = static_cast<int64_t>(ReadDigits(at, DigitOf(*at)));
    return FieldRead{negative ? -magnitude : magnitude, SeparatorAfter(at, end)};
}

// The number of the field that runs from `begin` to `end`.
[[gnu::always_inline]] inline int64_t FieldNumber(const char* begin, const char* end) {
    return ReadField(begin, end).number;
}

// A number for the page: an Int32 where it fits, otherwise an exact Double.
// Written in place, so that an Int32 is two stores from general registers
// and the callback's reads of them are served straight from those stores.
inline void SetNumberArgument(NPVariant& argument, int64_t value) {
    if (__builtin_expect(value >= INT32_MIN && value <= INT32_MAX, 1)) {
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
