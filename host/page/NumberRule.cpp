/*
 * Picks a number's variant type: by default 3.0 becomes an Int32, while 3.5, 2147483648 and NaN,
 * which fails each comparison, stay Doubles.
 */
#include "NumberRule.h"

#include "Variants.h"

#include <cmath>

namespace host {

NPVariant NumberVariant(double value, NumberMode mode) {
    bool fitsInt32 = value >= -2147483648.0 && value <= 2147483647.0 && std::trunc(value) == value &&
                     !(value == 0 && std::signbit(value));
    if (mode == NumberMode::Int32WhenIntegral && fitsInt32)
        return Int(static_cast<int32_t>(value));
    return Double(value);
}

}  // namespace host
