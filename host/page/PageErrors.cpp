/*
 * Raises engine errors from printf formats, and turns a page's argument into a checked integer,
 * using the same throw when it does not fit.
 */
#include "PageErrors.h"

#include <cmath>
#include <cstdarg>

namespace host {

duk_ret_t ThrowPageError(duk_context* context, duk_errcode_t code, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    duk_push_error_object_va_raw(context, code, nullptr, 0, format, arguments);
    // Must come before duk_throw, which does not return.
    va_end(arguments);
    return duk_throw(context);
}

int64_t RequireWhole(duk_context* context, duk_idx_t index, const char* function, const char* what, int64_t lowest,
                     int64_t highest) {
    if (duk_is_number(context, index)) {
        double value = duk_get_number(context, index);
        // NaN fails the floor test; the infinities pass it but fall outside the range.
        if (std::floor(value) == value && value >= static_cast<double>(lowest) && value <= static_cast<double>(highest))
            return static_cast<int64_t>(value);
    }
    // Works on a copy, so the argument itself is not converted. Texts are quoted to tell "5" from
    // 5.
    duk_dup(context, index);
    const char* shown = duk_is_string(context, -1) ? duk_push_sprintf(context, "\"%s\"", duk_get_string(context, -1))
                                                  : duk_safe_to_string(context, -1);
    ThrowPageError(context, DUK_ERR_RANGE_ERROR, "%s: %s must be a whole number from %lld to %lld, not %s", function,
                   what, static_cast<long long>(lowest), static_cast<long long>(highest), shown);
    return 0;
}

}  // namespace host
