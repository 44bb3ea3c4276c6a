// Errors the host's functions raise for the page. They carry no position in
// the host's own sources, so the engine blames the page's line that called.
#ifndef MORVANE_HOST_PAGE_ERRORS_H
#define MORVANE_HOST_PAGE_ERRORS_H

#include "duktape.h"

#include <cstdint>

namespace host {

// Throws; the format is printf's.
duk_ret_t ThrowPageError(duk_context* context, duk_errcode_t code, const char* format, ...);

// The argument at index as an integer within [lowest, highest]; throws a
// RangeError naming `function` and `what` for anything else (a missing
// argument, a fraction, a text).
int64_t RequireWhole(duk_context* context, duk_idx_t index, const char* function, const char* what, int64_t lowest,
                     int64_t highest);

}  // namespace host

#endif
