// The digits come from exact arithmetic on wide integers: the value, and the
// halves of the gaps to its neighbours, over a common denominator. Digits are
// taken until the number they make lies closer to the value than to either
// neighbour, so that reading it back gives the value again. Only the log
// calls this, so it is kept small rather than fast.
#include "log/ShortestDouble.h"

#include <cstdint>
#include <cstring>

#include "relay/Decimal.h"

namespace {

// 1152 bits: no number below passes about 2^1086 (the denominator of the
// smallest values, 2^1075, times up to a hundred to place the first digit
// and ten while each digit is taken).
constexpr int kWords = 36;

struct Wide {
    uint32_t word[kWords];
};

void Multiply(Wide& x, uint32_t factor) {
    uint32_t carry = 0;
    for (uint32_t& word : x.word) {
        const uint64_t product = static_cast<uint64_t>(word) * factor + carry;
        word = static_cast<uint32_t>(product);
        carry = static_cast<uint32_t>(product >> 32);
    }
}

// x = value * 2^twos
void SetShifted(Wide& x, uint64_t value, int twos) {
    for (uint32_t& word : x.word) word = 0;
    x.word[0] = static_cast<uint32_t>(value);
    x.word[1] = static_cast<uint32_t>(value >> 32);
    for (; twos > 0; --twos) Multiply(x, 2);
}

void Add(Wide& sum, const Wide& a, const Wide& b) {
    uint32_t carry = 0;
    for (int i = 0; i < kWords; ++i) {
        const uint64_t total = static_cast<uint64_t>(a.word[i]) + b.word[i] + carry;
        sum.word[i] = static_cast<uint32_t>(total);
        carry = static_cast<uint32_t>(total >> 32);
    }
}

// a must not be less than b.
void Subtract(Wide& a, const Wide& b) {
    uint32_t borrow = 0;
    for (int i = 0; i < kWords; ++i) {
        const uint64_t difference = static_cast<uint64_t>(a.word[i]) - b.word[i] - borrow;
        a.word[i] = static_cast<uint32_t>(difference);
        borrow = static_cast<uint32_t>(difference >> 32) & 1;
    }
}

__attribute__((noinline)) int Compare(const Wide& a, const Wide& b) {
    for (int i = kWords - 1; i >= 0; --i) {
        if (a.word[i] != b.word[i]) return a.word[i] < b.word[i] ? -1 : 1;
    }
    return 0;
}

// value = rest / scale, and the half gap to the neighbour below is below /
// scale; to the one above it is as much, or twice that at a power of two.
struct Fraction {
    Wide rest, scale, below, sum;
    int even;  // 1 when the value's last bit is 0: a tie then reads back as the value
    bool unevenGaps;

    // Above 0 when the value plus the half gap above reaches 1, or passes
    // it when that half would read back as the neighbour.
    int High() {
        Add(sum, rest, below);
        if (unevenGaps) Add(sum, sum, below);
        return Compare(sum, scale) + even;
    }

    void TimesTen() {
        Multiply(rest, 10);
        Multiply(below, 10);
    }
};

// The digits of a positive finite value, most significant first, and the
// power of ten that places them: value ~ 0.DIGITS * 10^exponent.
size_t ShortestDigits(uint64_t bits, char* digits, int& exponent) {
    const int biased = static_cast<int>(bits >> 52);
    uint64_t significand = bits & ((uint64_t{1} << 52) - 1);
    int power = -1074;
    if (biased != 0) {
        significand |= uint64_t{1} << 52;
        power = biased - 1075;
    }
    // value = significand * 2^power. The neighbour below is nearer than the
    // one above only at a power of two (other than the smallest normal one).
    Fraction value;
    value.even = (significand & 1) == 0;
    value.unevenGaps = significand == uint64_t{1} << 52 && biased > 1;
    const int shift = value.unevenGaps ? 2 : 1;
    const int up = power > 0 ? power : 0;
    SetShifted(value.rest, significand, up + shift);
    SetShifted(value.scale, 1, up - power + shift);
    SetShifted(value.below, 1, up);

    // An estimate from the highest bit, never above the exponent sought
    // (the smallest one for which the value and the half gap above stay
    // below 10^exponent); the loop raises it to that.
    exponent = ((power + 63 - __builtin_clzll(significand)) * 1233) >> 12;
    for (int i = exponent; i > 0; --i) Multiply(value.scale, 10);
    for (int i = exponent; i < 0; ++i) value.TimesTen();
    for (; value.High() > 0; ++exponent) Multiply(value.scale, 10);

    size_t count = 0;
    for (;;) {
        value.TimesTen();
        int digit = 0;
        for (; Compare(value.rest, value.scale) >= 0; ++digit) Subtract(value.rest, value.scale);
        const bool lowEnough = Compare(value.rest, value.below) < value.even;
        const bool highEnough = value.High() > 0;
        if (lowEnough || highEnough) {
            // When both digits would read back: the nearer, the even one at a tie.
            Add(value.sum, value.rest, value.rest);
            if (highEnough && (!lowEnough || Compare(value.sum, value.scale) + (digit & 1) > 0)) ++digit;
            digits[count++] = static_cast<char>('0' + digit);
            return count;
        }
        digits[count++] = static_cast<char>('0' + digit);
    }
}

char* Copy(char* out, const char* text) {
    while (*text != '\0') *out++ = *text++;
    return out;
}

}  // namespace

size_t WriteShortestDouble(char* out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint64_t magnitude = bits & ((uint64_t{1} << 63) - 1);
    const uint64_t infinity = uint64_t{0x7FF} << 52;
    char* at = out;
    if (magnitude > infinity) return static_cast<size_t>(Copy(at, "NaN") - out);
    if (magnitude != bits) *at++ = '-';
    if (magnitude == infinity) return static_cast<size_t>(Copy(at, "Infinity") - out);
    if (magnitude == 0) return static_cast<size_t>(Copy(at, "0") - out);
    char digits[17];
    int exponent;
    const int count = static_cast<int>(ShortestDigits(magnitude, digits, exponent));
    if (exponent > 21 || exponent < -5) {
        // d.ddde+x
        *at++ = digits[0];
        if (count > 1) *at++ = '.';
        for (int i = 1; i < count; ++i) *at++ = digits[i];
        const int shown = exponent - 1;
        *at++ = 'e';
        *at++ = shown < 0 ? '-' : '+';
        at += WriteUnsigned(at, static_cast<uint32_t>(shown < 0 ? -shown : shown));
    } else {
        // ddd.ddd, ddd000 or 0.000ddd
        if (exponent <= 0) at = Copy(at, "0.");
        for (int i = exponent; i < 0; ++i) *at++ = '0';
        for (int i = 0; i < count || i < exponent; ++i) {
            if (i == exponent && i > 0) *at++ = '.';
            *at++ = i < count ? digits[i] : '0';
        }
    }
    return static_cast<size_t>(at - out);
}
