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

// Writes "|" and then value signed after the first `length` characters of
// text, and answers the length that makes.
[[gnu::always_inline]] inline size_t AppendSigned(char* text, size_t length, int32_t value) {
    text[length++] = '|';
    return length + WriteSigned(text + length, value);
}

// The length is kept in a register until the text is written: a store of it
// between the characters would have to be read back after each of them.
[[gnu::always_inline]] inline void Finish(Payload& payload, size_t length) {
    payload.text[length] = '\0';
    payload.length = length;
}

// wParam written unsigned, then lParam written signed.
[[gnu::always_inline]] inline Payload MakePayload(uint32_t wParam, int32_t lParam) {
    Payload payload;
    Finish(payload, AppendSigned(payload.text, WriteUnsigned(payload.text, wParam), lParam));
    return payload;
}

// wParam written unsigned, then the two integers written signed.
[[gnu::always_inline]] inline Payload MakePayload(uint32_t wParam, int32_t first, int32_t second) {
    Payload payload;
    const size_t length = AppendSigned(payload.text, WriteUnsigned(payload.text, wParam), first);
    Finish(payload, AppendSigned(payload.text, length, second));
    return payload;
}

#endif
