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

// Writes value at out and answers how many characters it wrote (1 to 10).
[[gnu::always_inline]] inline size_t WriteUnsigned(char* out, uint32_t value) {
    const size_t length = DecimalLength(value);
    char* at = out + length;
    for (; value >= 100; value /= 100) {
        at -= 2;
        std::memcpy(at, kDigitPairs + 2 * (value % 100), 2);
    }
    if (value >= 10)
        std::memcpy(at - 2, kDigitPairs + 2 * value, 2);
    else
        at[-1] = static_cast<char>('0' + value);
    return length;
}

// Writes value at out and answers how many characters it wrote (1 to 11).
[[gnu::always_inline]] inline size_t WriteSigned(char* out, int32_t value) {
    if (value >= 0) return WriteUnsigned(out, static_cast<uint32_t>(value));
    out[0] = '-';
    // Negating in unsigned arithmetic keeps the most negative value exact.
    return 1 + WriteUnsigned(out + 1, 0u - static_cast<uint32_t>(value));
}

// Any unsigned value (1 to 20 characters); beyond 32 bits nine digits at a
// time.
size_t WriteWideUnsigned(char* out, uint64_t value);

#endif
