#include "relay/Payload.h"

#include "relay/Decimal.h"

namespace {

void AppendField(Payload& payload, int64_t value) {
    payload.length += WriteDecimal(payload.text + payload.length, value);
}

}  // namespace

Payload MakePayload(uint32_t wParam, int32_t lParam) {
    Payload payload;
    payload.length = 0;
    AppendField(payload, wParam);
    payload.text[payload.length++] = '|';
    AppendField(payload, lParam);
    return payload;
}

Payload MakePayload(uint32_t wParam, int32_t first, int32_t second) {
    Payload payload = MakePayload(wParam, first);
    payload.text[payload.length++] = '|';
    AppendField(payload, second);
    return payload;
}
