// The text a component message becomes: decimal fields separated by "|",
// ended by '\0' as a C string is, so that reading a field's digits needs no
// test of the end. It lives in a fixed buffer, so writing it never
// allocates; the writers are inline in the window procedure.
#ifndef NPMORVANE_PAYLOAD_H
#define NPMORVANE_PAYLOAD_H

#include <cstddef>
#include <cstdint>

#include "relay/Decimal.h"

struct Payload {
    // Three fields at their longest: 10 + 1 + 11 + 1 + 11 characters.
    static constexpr size_t kCapacity = 34;
    char text[kCapacity + 1];  // and the '\0' after the last character
    size_t length;
};

// wParam written unsigned, then lParam written signed.
[[gnu::always_inline]] inline Payload MakePayload(uint32_t wParam, int32_t lParam) {
    Payload payload;
    size_t length = WriteUnsigned(payload.text, wParam);
    payload.text[length++] = '|';
    payload.length = length + WriteSigned(payload.text + length, lParam);
    payload.text[payload.length] = '\0';
    return payload;
}

// wParam written unsigned, then the two integers written signed.
[[gnu::always_inline]] inline Payload MakePayload(uint32_t wParam, int32_t first, int32_t second) {
    Payload payload = MakePayload(wParam, first);
    payload.text[payload.length++] = '|';
    payload.length += WriteSigned(payload.text + payload.length, second);
    payload.text[payload.length] = '\0';
    return payload;
}

#endif
