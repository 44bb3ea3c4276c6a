#include "HostBinding.h"

#include "EngineText.h"
#include "PageErrors.h"
#include "PageRuntime.h"
#include "ScriptBridge.h"

namespace host {

namespace {

const char StashOperations[] = "hostOperations";
const char StashOutput[] = "consoleOutput";
// The largest window side the system's coordinates take.
const int64_t LargestSide = 32767;

HostOperations& Operations(duk_context* context) {
    return *static_cast<HostOperations*>(PageRuntime::StashedPointer(context, StashOperations));
}

// The operation's answer; a C++ exception must not reach the engine.
template <typename Operation>
std::string Guarded(Operation operation) {
    try {
        return operation();
    } catch (...) {
        return "the host ran out of memory";
    }
}

// Pushes an Error for a text that says what went wrong. The caller throws it
// once the text is gone, since the engine unwinds past C++ objects.
bool PushedError(duk_context* context, const std::string& failure) {
    if (failure.empty())
        return false;
    duk_push_error_object_raw(context, DUK_ERR_ERROR, nullptr, 0, "%s", failure.c_str());
    return true;
}

duk_ret_t Resize(duk_context* context) {
    auto width = static_cast<int>(RequireWhole(context, 0, "host.resize", "the width", 0, LargestSide));
    auto height = static_cast<int>(RequireWhole(context, 1, "host.resize", "the height", 0, LargestSide));
    bool failed = PushedError(context, Guarded([&] { return Operations(context).Resize(width, height); }));
    return failed ? duk_throw(context) : 0;
}

duk_ret_t Destroy(duk_context* context) {
    bool failed = PushedError(context, Guarded([&] { return Operations(context).Destroy(); }));
    return failed ? duk_throw(context) : 0;
}

duk_ret_t Create(duk_context* context) {
    bool failed = PushedError(context, Guarded([&] { return Operations(context).Create(); }));
    return failed ? duk_throw(context) : 1;
}

// [ value ] -> [ text ]: a string as it is, an object of the plug-in as
// such, a function as a function, another object as JSON where it has such a
// form, anything else as String() gives it. Runs protected, since JSON and
// String() may run page code.
duk_ret_t FormatValue(duk_context* context, void*) {
    if (duk_is_string(context, -1) && !duk_is_symbol(context, -1))
        return 1;
    if (ScriptBridge::IsPluginObject(context, -1)) {
        duk_push_string(context, "[object NPObject]");
        return 1;
    }
    if (duk_is_function(context, -1)) {
        duk_push_string(context, "[function]");
        return 1;
    }
    if (duk_is_object(context, -1)) {
        duk_dup(context, -1);
        duk_json_encode(context, -1);
        if (duk_is_string(context, -1))
            return 1;
        duk_pop(context);
    }
    duk_to_string(context, -1);
    return 1;
}

duk_ret_t Log(duk_context* context) {
    // Only protected calls happen while the line is being put together.
    try {
        std::string line;
        duk_idx_t count = duk_get_top(context);
        for (duk_idx_t i = 0; i < count; ++i) {
            duk_dup(context, i);
            duk_size_t length = 0;
            const char* text = duk_safe_call(context, FormatValue, nullptr, 1, 1) == DUK_EXEC_SUCCESS
                                   ? duk_get_lstring(context, -1, &length)
                                   : nullptr;
            if (i > 0)
                line += ' ';
            line += text ? EngineToUtf8(text, length) : std::string("<a value that cannot be shown>");
            duk_pop(context);
        }
        auto* output = static_cast<PageOutput*>(PageRuntime::StashedPointer(context, StashOutput));
        // console.warn and console.error (magic 1) go where errors go.
        if (duk_get_current_magic(context) == 1)
            output->Problem(line);
        else
            output->Console(line);
    } catch (...) {
    }
    return 0;
}

}  // namespace

void InstallHostBinding(duk_context* context, HostOperations& operations) {
    PageRuntime::StashPointer(context, StashOperations, &operations);

    duk_push_object(context);
    duk_push_c_function(context, Resize, 2);
    duk_put_prop_string(context, -2, "resize");
    duk_push_c_function(context, Destroy, 0);
    duk_put_prop_string(context, -2, "destroy");
    duk_push_c_function(context, Create, 0);
    duk_put_prop_string(context, -2, "create");
    duk_put_global_string(context, "host");
}

void InstallConsoleBinding(duk_context* context, PageOutput& output) {
    PageRuntime::StashPointer(context, StashOutput, &output);
    duk_push_object(context);
    const struct {
        const char* name;
        int magic;
    } levels[] = {{"log", 0}, {"info", 0}, {"warn", 1}, {"error", 1}};
    for (const auto& level : levels) {
        duk_push_c_function(context, Log, DUK_VARARGS);
        duk_set_magic(context, -1, level.magic);
        duk_put_prop_string(context, -2, level.name);
    }
    duk_put_global_string(context, "console");
}

}  // namespace host
