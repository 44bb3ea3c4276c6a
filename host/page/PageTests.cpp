/*
 * Gives page code `test` and `assert` through a script compiled into the page's heap. `test`
 * announces its title to Started, runs the function inside a try, and passes title, failure and
 * stack to Report, which forwards them to the PageOutput kept in the stash. A failing test is
 * therefore caught here and does not become an uncaught error of the runtime. InstallPageTests
 * must run before the first page file that uses either name.
 */
#include "PageTests.h"

#include "EngineText.h"
#include "PageRuntime.h"

#include <string>

namespace host {

// The script is compiled under this name, so its own frames in a stack text can be told from the
// page's.
const char PageTestsFileName[] = "npmorvane-host:tests";

namespace {

// InstallPageTests stores the output under this key, and both reporters look it up by the same
// one.
const char StashOutput[] = "testOutput";

// Called with the native reporters of a test's start and result, and the
// global object.
const char Source[] = R"js((function (started, report, global) {
    function show(value) {
        if (typeof value === "string")
            return JSON.stringify(value);
        if (value !== null && typeof value === "object" && typeof value !== "function") {
            try {
                var json = JSON.stringify(value);
                if (json !== undefined)
                    return json;
            } catch (e) {
            }
        }
        return String(value);
    }
    function fail(message, what) {
        var error = new Error(message ? message + ": " + what : what);
        error.name = "AssertionError";
        throw error;
    }
    function same(a, b) {
        return a === b || (a !== a && b !== b);
    }
    function isPlain(value) {
        return value !== null && typeof value === "object" &&
            (Array.isArray(value) || Object.getPrototypeOf(value) === Object.prototype);
    }
    function deepSame(a, b) {
        if (!isPlain(a) || !isPlain(b))
            return same(a, b);
        if (Array.isArray(a) !== Array.isArray(b))
            return false;
        var keys = Object.keys(a), other = Object.keys(b);
        if (keys.length !== other.length)
            return false;
        for (var i = 0; i < keys.length; ++i)
            if (!Object.prototype.hasOwnProperty.call(b, keys[i]) || !deepSame(a[keys[i]], b[keys[i]]))
                return false;
        return true;
    }
    var assert = {
        ok: function (value, message) {
            if (!value)
                fail(message, "expected a true value, got " + show(value));
        },
        equal: function (actual, expected, message) {
            if (!same(actual, expected))
                fail(message, "expected " + show(expected) + ", got " + show(actual));
        },
        deepEqual: function (actual, expected, message) {
            if (!deepSame(actual, expected))
                fail(message, "expected " + show(expected) + ", got " + show(actual));
        },
        throws: function (fn, expected, message) {
            try {
                fn();
            } catch (error) {
                var text = error !== null && typeof error === "object" ? error.message : String(error);
                if (typeof expected === "string" && text !== expected)
                    fail(message, "expected an error " + show(expected) + ", got " + show(text));
                if (expected instanceof RegExp && !expected.test(text))
                    fail(message, "expected an error matching " + expected + ", got " + show(text));
                if (typeof expected === "function" && !(error instanceof expected))
                    fail(message, "expected a " + (expected.name || "different error") + ", got " + show(String(error)));
                return error;
            }
            fail(message, "expected an error, but nothing was thrown");
        }
    };
    global.test = function (name, fn) {
        var title = String(name), failure = "", stack = "";
        started(title);
        try {
            fn();
        } catch (error) {
            var assertion = error !== null && typeof error === "object" && error.name === "AssertionError";
            failure = assertion ? String(error.message) : "uncaught " + String(error);
            stack = String(error !== null && typeof error === "object" && error.stack || "");
        }
        // The host finds the page's place in the stack, as for any error.
        report(title, failure, stack);
    };
    global.assert = assert;
}))js";

// The script has already turned the title into a string. Engine calls come first and C++ strings
// only after them, because an engine error would jump over their destructors.
duk_ret_t Started(duk_context* context) {
    auto* output = static_cast<PageOutput*>(PageRuntime::StashedPointer(context, StashOutput));
    duk_size_t length = 0;
    const char* name = duk_get_lstring(context, 0, &length);
    // A C++ exception must not unwind through the engine's C frames, so it stops here, and only
    // this line of output is lost.
    try {
        output->TestStarted(EngineToUtf8(name, length));
    } catch (...) {
    }
    return 0;
}

// Takes title, failure and stack, in that order. The script leaves failure empty when the function
// returned normally; an assertion gives its bare message, and another error gets "uncaught " in
// front.
duk_ret_t Report(duk_context* context) {
    auto* output = static_cast<PageOutput*>(PageRuntime::StashedPointer(context, StashOutput));
    duk_size_t lengths[3] = {0, 0, 0};
    const char* texts[3];
    for (duk_idx_t i = 0; i < 3; ++i)
        texts[i] = duk_get_lstring(context, i, &lengths[i]);
    // PagePlace reduces the stack to the page's "file:line". For a passed test the stack is empty,
    // and so is the place.
    try {
        output->Test(EngineToUtf8(texts[0], lengths[0]), EngineToUtf8(texts[1], lengths[1]),
                     PageRuntime::PagePlace(EngineToUtf8(texts[2], lengths[2])));
    } catch (...) {
    }
    return 0;
}

}  // namespace

// The stash holds only the address of output, which must therefore outlive the page code that
// calls `test`. Compiling and calling are unprotected here, so an error in Source itself would
// reach the engine's fatal error handler and not be reported as a page error.
void InstallPageTests(duk_context* context, PageOutput& output) {
    PageRuntime::StashPointer(context, StashOutput, &output);
    duk_push_string(context, PageTestsFileName);
    // Takes the file name from the stack and leaves the compiled code. The length omits the
    // literal's closing zero. As eval code it returns the value of its one expression, so the call
    // below leaves the outer function on the stack.
    duk_compile_lstring_filename(context, DUK_COMPILE_EVAL, Source, sizeof Source - 1);
    duk_call(context, 0);
    // These three become started, report and global, in the order of the function's parameters.
    // The argument counts 1 and 3 fix how many values each reporter finds on its stack, with
    // undefined filling in for missing ones.
    duk_push_c_function(context, Started, 1);
    duk_push_c_function(context, Report, 3);
    duk_push_global_object(context);
    duk_call(context, 3);
    // The outer function returns undefined; popping it leaves the stack as it was on entry.
    duk_pop(context);
}

}  // namespace host
