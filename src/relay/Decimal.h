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

// 10^0 to 10^9.
extern const uint32_t kPowersOfTen[10];

// How many digits value has (1 to 10), without a branch: the bit length
// times log10(2) gives the number of digits or one less.
inline size_t DecimalLength(uint32_t value) {
    const uint32_t bits = 32 - static_cast<uint32_t>(__builtin_clz(value | 1));
    const uint32_t guess = bits * 1233 >> 12;
    return guess + ((value | 1) >= kPowersOfTen[guess]);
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
