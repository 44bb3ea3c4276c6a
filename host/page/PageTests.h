// The page's own tests: `test(name, fn)` runs fn at once and reports it as
// passed, or failed with the error and the page's file and line; `assert`
// has ok(value, message), equal(actual, expected, message) (===, and NaN
// equals NaN), deepEqual(actual, expected, message) (arrays and plain
// objects member by member, other values by equal) and throws(fn, expected,
// message) (expected: a message text, a RegExp for it, or a constructor;
// answers the error). Failed tests fail the run.
#ifndef MORVANE_HOST_PAGE_TESTS_H
#define MORVANE_HOST_PAGE_TESTS_H

#include "PageOutput.h"

#include "duktape.h"

namespace host {

// The name under which the test functions' own frames appear in the
// engine's stacks; they are left out of the places reported to the page.
extern const char PageTestsFileName[];

void InstallPageTests(duk_context* context, PageOutput& output);

}  // namespace host

#endif
