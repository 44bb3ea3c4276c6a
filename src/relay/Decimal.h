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

// value / divisor, with the remainder. Bit by bit: only counts wider than 32
// bits come here, which no message carries, and so the DLL links no 64-bit
// division routine.
uint64_t DivideWide(uint64_t value, uint32_t divisor, uint32_t& remainder);

#endif
