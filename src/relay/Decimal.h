// Decimal text of integers as the payloads and clock texts write them: no
// padding, no grouping, a "-" before negative values.
#ifndef NPMORVANE_DECIMAL_H
#define NPMORVANE_DECIMAL_H

#include <cstddef>
#include <cstdint>

// Each writes value at out and answers how many characters it wrote.
size_t WriteUnsigned(char* out, uint32_t value);     // 1 to 10
size_t WriteSigned(char* out, int32_t value);        // 1 to 11
size_t WriteWideUnsigned(char* out, uint64_t value);  // 1 to 20

#endif
