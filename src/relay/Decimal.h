// Decimal text of integers as the payloads and clock texts write them: no
// padding, no grouping, a "-" before negative values.
#ifndef NPMORVANE_DECIMAL_H
#define NPMORVANE_DECIMAL_H

#include <cstddef>
#include <cstdint>

// Writes value at out and answers how many characters it wrote (at most 20).
size_t WriteDecimal(char* out, int64_t value);

#endif
