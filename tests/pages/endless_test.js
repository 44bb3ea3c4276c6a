// A page whose second test() case never ends, for the TAP stream of a run
// stopped at the time limit.
test("a case before the endless one", function () {
    assert.equal(plugin.MoveAxes(1), false);
});
test("an endless case", function () {
    for (;;) {
    }
});
test("a case after the endless one", function () {
    console.log("not reached");
});
