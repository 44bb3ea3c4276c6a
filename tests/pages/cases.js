// test() cases, two passing and one failing, for TAP and the closing count.
component.reset();
test("a method of the plug-in answers false", function () {
    assert.equal(plugin.MoveAxes(3), false);
});
test("the component saw the call", function () {
    assert.deepEqual(component.calls().map(function (call) { return call.operation; }), ["Nothing"], "operations");
});
test("a wrong argument fails the call", function () {
    assert.throws(function () { plugin.MoveAxes("5"); }, "Error calling method on NPObject!");
});
