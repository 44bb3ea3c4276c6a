#include "relay/Decimal.h"

size_t WriteDecimal(char* out, int64_t value) {
    size_t written = 0;
    // Negating in unsigned arithmetic keeps the most negative value exact.
    uint64_t magnitude = static_cast<uint64_t>(value);
    if (value < 0) {
        out[written++] = '-';
        magnitude = 0 - magnitude;
    }
    char digits[20];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) out[written++] = digits[--count];
    return written;
}
