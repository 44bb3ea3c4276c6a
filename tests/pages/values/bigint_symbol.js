// A BigInt or a Symbol has no value of the plug-in's: passing one throws a
// TypeError of the page's own, as a browser's conversion does, and the
// plug-in is not called.
[["a BigInt", function () { return 5n; }], ["a Symbol", function () { return Symbol("s"); }]].forEach(function (kind) {
    test(kind[0] + " passed to the plug-in throws the page's TypeError", function () {
        var error = assert.throws(function () { plugin.SetUI(kind[1]()); }, TypeError);
        assert.ok(/cannot be passed to the plug-in/.test(error.message), error.message);
        assert.equal(component.calls().filter(function (c) { return c.operation === "SetUI"; }).length, 0);
    });
});
test("the call after it goes as ever", function () {
    assert.equal(plugin.MoveAxes(1), false);
});
