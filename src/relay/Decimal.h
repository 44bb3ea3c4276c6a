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

// Writes value, which has kLength digits, at out. Each quotient is taken
// from value itself, not from the quotient before it, so that the pairs are
// worked out side by side rather than one after the other.
template <size_t kLength>
[[gnu::always_inline]] inline size_t WriteDigits(char* out, uint32_t value) {
    uint32_t lead = value;  // the leading one or two digits
    if constexpr (kLength > 2) lead = WriteLastPair(out + kLength - 2, value, value / 100);
    if constexpr (kLength > 4) lead = WriteLastPair(out + kLength - 4, lead, value / 10000);
    if constexpr (kLength > 6) lead = WriteLastPair(out + kLength - 6, lead, value / 1000000);
    if constexpr (kLength > 8) lead = WriteLastPair(out + kLength - 8, lead, value / 100000000);
    if constexpr (kLength % 2 != 0)
        out[0] = static_cast<char>('0' + lead);
    else
        WritePair(out, lead);
    return kLength;
}

// Writes value at out and answers how many characters it wrote (1 to 10).
// The comparisons lead straight to the writing of that many digits, so no
// test of the length is left to make while writing; one comparison for
// each two digits, then one for the last. They are branches on purpose: the
// lengths of a message's fields repeat, so they are predicted, and the
// writing of the next field need not wait for this one's length.
[[gnu::always_inline]] inline size_t WriteUnsigned(char* out, uint32_t value) {
    if (value < 100) return value < 10 ? WriteDigits<1>(out, value) : WriteDigits<2>(out, value);
    if (value < 10000) return value < 1000 ? WriteDigits<3>(out, value) : WriteDigits<4>(out, value);
    if (value < 1000000) return value < 100000 ? WriteDigits<5>(out, value) : WriteDigits<6>(out, value);
    if (value < 100000000) return value < 10000000 ? WriteDigits<7>(out, value) : WriteDigits<8>(out, value);
    return value < 1000000000 ? WriteDigits<9>(out, value) : WriteDigits<10>(out, value);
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
