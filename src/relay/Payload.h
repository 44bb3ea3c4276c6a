// The text a component message becomes: decimal fields separated by "|",
// ended by '\0' as a C string is. It lives in a fixed buffer, so writing it
// never allocates.
#ifndef NPMORVANE_PAYLOAD_H
#define NPMORVANE_PAYLOAD_H

#include <cstddef>
#include <cstdint>

struct Payload {
    // Three fields at their longest: 10 + 1 + 11 + 1 + 11 characters.
    static constexpr size_t kCapacity = 34;
    char text[kCapacity + 1];  // and the '\0' after the last character
    size_t length;
};

// wParam written unsigned, then lParam written signed.
Payload MakePayload(uint32_t wParam, int32_t lParam);

// wParam written unsigned, then the two integers written signed.
Payload MakePayload(uint32_t wParam, int32_t first, int32_t second);

#endif
