#include "relay/Decimal.h"

#include <cstring>

namespace {

// "00", "01", ..., "99", one after the other.
const char kDigitPairs[201] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

// Writes exactly `length` digits of value at out, leading zeros included:
// the last two first, two at a time.
void WriteDigits(char* out, uint32_t value, size_t length) {
    char* at = out + length;
    for (; at - out >= 2; value /= 100) {
        at -= 2;
        std::memcpy(at, kDigitPairs + 2 * (value % 100), 2);
    }
    if (at != out) *out = static_cast<char>('0' + value);
}

size_t DigitCount(uint32_t value) {
    size_t length = 1;
    for (uint32_t bound = 10; length < 10 && value >= bound; bound *= 10) ++length;
    return length;
}

}  // namespace

size_t WriteUnsigned(char* out, uint32_t value) {
    const size_t length = DigitCount(value);
    WriteDigits(out, value, length);
    return length;
}

size_t WriteSigned(char* out, int32_t value) {
    if (value >= 0) return WriteUnsigned(out, static_cast<uint32_t>(value));
    *out = '-';
    // Negating in unsigned arithmetic keeps the most negative value exact.
    return 1 + WriteUnsigned(out + 1, 0u - static_cast<uint32_t>(value));
}

// Beyond 32 bits, nine digits at a time.
size_t WriteWideUnsigned(char* out, uint64_t value) {
    if (value <= UINT32_MAX) return WriteUnsigned(out, static_cast<uint32_t>(value));
    uint32_t low;
    const size_t length = WriteWideUnsigned(out, DivideWide(value, 1000000000, low));
    WriteDigits(out + length, low, 9);
    return length + 9;
}

uint64_t DivideWide(uint64_t value, uint32_t divisor, uint32_t& remainder) {
    uint64_t quotient = 0;
    // Below twice the divisor, so within 33 bits.
    uint64_t rest = 0;
    for (int bit = 63; bit >= 0; --bit) {
        rest = (rest << 1) | ((value >> bit) & 1);
        quotient <<= 1;
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= 1;
        }
    }
    remainder = static_cast<uint32_t>(rest);
    return quotient;
}
