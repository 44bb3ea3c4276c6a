// Decimal text of integers as the payloads and clock texts write them: no
// padding, no grouping, a "-" before negative values. The 32-bit writers are
// inline in their callers (the hot paths are compiled for size) and write
// two digits per step from a table of digit pairs.
#ifndef NPMORVANE_DECIMAL_H
#define NPMORVANE_DECIMAL_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// "00", "01", ..., "99", one after the other.
extern const char kDigitPairs[201];

// How many digits value has (1 to 10). The comparisons are branches on
// purpose: the lengths of a message's fields repeat, so they are predicted,
// and the writing of the next field need not wait for this one's length.
// Written out, they cost two instructions a digit where a loop costs five.
inline size_t DecimalLength(uint32_t value) {
    if (value < 10) return 1;
    if (value < 100) return 2;
    if (value < 1000) return 3;
    if (value < 10000) return 4;
    if (value < 100000) return 5;
    if (value < 1000000) return 6;
    if (value < 10000000) return 7;
    if (value < 100000000) return 8;
    if (value < 1000000000) return 9;
    return 10;
}

// The two digits of value (below 100) at out.
[[gnu::always_inline]] inline void WritePair(char* out, uint32_t value) {
    std::memcpy(out, kDigitPairs + 2 * value, 2);
}

// Writes the last two digits of `number` at out, given `number / 100`, and
// answers that quotient.
[[gnu::always_inline]] inline uint32_t WriteLastPair(char* out, uint32_t number, uint32_t hundredth) {
    WritePair(out, number - hundredth * 100);
    return hundredth;
}

// Writes value at out and answers how many characters it wrote (1 to 10).
// Each quotient is taken from value itself, not from the quotient before it,
// so that the pairs are worked out side by side rather than one after the
// other.
[[gnu::always_inline]] inline size_t WriteUnsigned(char* out, uint32_t value) {
    const size_t length = DecimalLength(value);
    char* const end = out + length;
    uint32_t lead = value;  // the leading one or two digits
    if (length > 2) lead = WriteLastPair(end - 2, value, value / 100);
    if (length > 4) lead = WriteLastPair(end - 4, lead, value / 10000);
    if (length > 6) lead = WriteLastPair(end - 6, lead, value / 1000000);
    if (length > 8) lead = WriteLastPair(end - 8, lead, value / 100000000);
    if (length % 2 != 0)
        out[0] = static_cast<char>('0' + lead);
    else
        WritePair(out, lead);
    return length;
}

// Writes value at out and answers how many characters it wrote (1 to 11).
// One writing of the digits serves both signs: the "-" is always stored,
// and the digits follow it or overwrite it.
[[gnu::always_inline]] inline size_t WriteSigned(char* out, int32_t value) {
    const size_t negative = value < 0 ? 1 : 0;
    out[0] = '-';
    // Negating in unsigned arithmetic keeps the most negative value exact.
    const uint32_t magnitude = negative != 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return negative + WriteUnsigned(out + negative, magnitude);
}

// Any unsigned value (1 to 20 characters); beyond 32 bits nine digits at a
// time.
size_t WriteWideUnsigned(char* out, uint64_t value);

#endif
