#include "relay/EventArguments.h"

uint64_t ReadFurtherDigits(const char*& at, uint64_t value, uint64_t digit) {
    constexpr uint64_t kSaturation = uint64_t(1) << 62;
    // Eighteen digits stay below 10^18, under the saturation.
    for (const char* const plain = at + 8; at != plain && digit <= 9; digit = DigitOf(*++at))
        value = value * 10 + digit;
    // Tested before multiplying, so that the product cannot wrap.
    for (; digit <= 9; digit = DigitOf(*++at))
        value = value > (kSaturation - digit) / 10 ? kSaturation : value * 10 + digit;
    return value;
}
