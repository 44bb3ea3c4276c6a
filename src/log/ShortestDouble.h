// A Double as the log writes it: the fewest digits that read back as the same
// value, in the notation of a script's String(number) ("0.3", "1e-310",
// "1.7976931348623157e+308"), but with the sign of -0 kept.
#ifndef NPMORVANE_SHORTEST_DOUBLE_H
#define NPMORVANE_SHORTEST_DOUBLE_H

#include <cstddef>

constexpr size_t kShortestDoubleLength = 25;  // "-0.0000012345678901234567"

// Writes value at out and answers how many characters it wrote.
size_t WriteShortestDouble(char* out, double value);

#endif
