// A member name is the whole name, with its NUL and what follows it: not
// the plug-in's member named by the text before the NUL.
test("a name that holds NUL names no member", function () {
    assert.equal(typeof plugin["MoveAxes\0junk"], "undefined");
    assert.equal("MoveAxes\0junk" in plugin, false);
    assert.equal(typeof plugin.MoveAxes, "function");
});

test("calling it is a call of nothing, and the component sees none", function () {
    assert.throws(function () { plugin["MoveAxes\0junk"](7); }, TypeError);
    assert.equal(component.calls().filter(function (c) { return c.operation === "MoveAxes"; }).length, 0);
});
