#include "relay/Payload.h"

namespace {

void Append(Payload& payload, char c) { payload.text[payload.length++] = c; }

void AppendUnsigned(Payload& payload, uint32_t value) {
    char digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) Append(payload, digits[--count]);
}

void AppendSigned(Payload& payload, int32_t value) {
    if (value < 0) {
        Append(payload, '-');
        // Negating in unsigned arithmetic keeps -2147483648 exact.
        AppendUnsigned(payload, 0u - static_cast<uint32_t>(value));
    } else {
        AppendUnsigned(payload, static_cast<uint32_t>(value));
    }
}

}  // namespace

Payload MakePayload(uint32_t wParam, int32_t lParam) {
    Payload payload;
    payload.length = 0;
    AppendUnsigned(payload, wParam);
    Append(payload, '|');
    AppendSigned(payload, lParam);
    return payload;
}

Payload MakePayload(uint32_t wParam, int32_t first, int32_t second) {
    Payload payload = MakePayload(wParam, first);
    Append(payload, '|');
    AppendSigned(payload, second);
    return payload;
}
