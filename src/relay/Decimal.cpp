#include "relay/Decimal.h"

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

size_t WriteWideUnsigned(char* out, uint64_t value) {
    if (value <= UINT32_MAX) return WriteUnsigned(out, static_cast<uint32_t>(value));
    constexpr uint32_t kNineDigits = 1000000000;
    const size_t length = WriteWideUnsigned(out, value / kNineDigits);
    uint32_t low = static_cast<uint32_t>(value % kNineDigits);
    for (char* at = out + length + 9; at != out + length; low /= 10) *--at = static_cast<char>('0' + low % 10);
    return length + 9;
}
