// Checks for the example pages that double as tests; load it first:
//   script/page examples/checks.js examples/arguments.js
// A failed check throws, so the page host reports it and fails the run.

var FAILED_CALL = "Error calling method on NPObject!";

function show(value) {
    return typeof value === "string" ? JSON.stringify(value) : String(value);
}

function expect(actual, expected, what) {
    if (actual !== expected)
        throw new Error(what + ": expected " + show(expected) + ", got " + show(actual));
}

function expectList(actual, expected, what) {
    expect(actual.join("; "), expected.join("; "), what);
}

function expectError(call, message, what) {
    try {
        call();
    } catch (e) {
        expect(e.message, message, what);
        return;
    }
    throw new Error(what + ": expected an Error " + show(message));
}

// The call must fail as a plug-in call fails in a browser.
function expectFailedCall(call, what) {
    expectError(call, FAILED_CALL, what);
}

// What the component received since the last component.reset().
function componentSaw() {
    return component.calls().map(function (call) { return call.description; });
}
