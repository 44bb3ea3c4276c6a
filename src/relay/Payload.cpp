#include "relay/Payload.h"

#include "relay/Decimal.h"

namespace {

// Writes "|" and then value signed after the first `length` characters of
// text, and answers the length that makes.
size_t AppendSigned(char* text, size_t length, int32_t value) {
    text[length++] = '|';
    return length + WriteSigned(text + length, value);
}

void Finish(Payload& payload, size_t length) {
    payload.text[length] = '\0';
    payload.length = length;
}

}  // namespace

Payload MakePayload(uint32_t wParam, int32_t lParam) {
    Payload payload;
    Finish(payload, AppendSigned(payload.text, WriteUnsigned(payload.text, wParam), lParam));
    return payload;
}

Payload MakePayload(uint32_t wParam, int32_t first, int32_t second) {
    Payload payload;
    const size_t length = AppendSigned(payload.text, WriteUnsigned(payload.text, wParam), first);
    Finish(payload, AppendSigned(payload.text, length, second));
    return payload;
}
