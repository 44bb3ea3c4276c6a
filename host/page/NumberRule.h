// How a page's number reaches the plug-in. Browsers differ here: one passes
// an integral number that fits 32 bits as an Int32 and any other as a
// Double; others pass every number as a Double. A page should work with both.
#ifndef MORVANE_HOST_NUMBER_RULE_H
#define MORVANE_HOST_NUMBER_RULE_H

#include "BrowserAbi.h"

namespace host {

enum class NumberMode {
    Int32WhenIntegral,  // the default; -0 stays a Double, as it is no Int32
    AlwaysDouble
};

NPVariant NumberVariant(double value, NumberMode mode);

}  // namespace host

#endif
