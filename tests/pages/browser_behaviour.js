// Where the page host behaves as Firefox does with the plug-in's <embed>
// element, and the host's helpers that take only what they can pass exactly.

test("a name the plug-in does not have becomes the element's own property", function () {
    var kept = {channel: 7};
    plugin.kept = kept;
    plugin.count = 3;
    assert.equal(plugin.kept, kept);
    assert.equal(plugin.count, 3);
    assert.ok("count" in plugin, "in");
    plugin.count = 4;
    assert.equal(plugin.count, 4, "written again");
});

test("a method read twice is the same function", function () {
    assert.equal(plugin.MoveAxes, plugin.MoveAxes);
    var move = plugin.MoveAxes;
    assert.equal(move(1), false, "called on its own");
});

test("the element shows as one", function () {
    assert.equal(String(plugin), "[object HTMLEmbedElement]");
    assert.equal("at " + plugin, "at [object HTMLEmbedElement]");
    assert.ok("toString" in plugin, "'toString' in plugin");
    assert.ok(!("SetProtolForWeb" in plugin), "'SetProtolForWeb' in plugin");
});

test("the component's texts come whole", function () {
    var text = new Array(5001).join("x");
    component.reset();
    plugin.SetUI(text);
    var call = component.calls()[0];
    assert.equal(call.values[0], text);
    assert.equal(call.description, "SetUI(\"" + text + "\")");
});

test("the helpers refuse what they cannot pass exactly", function () {
    var cases = [
        [function () { component.openNetPlayByTime(); },
         "component.openNetPlayByTime: wParam must be a whole number from 0 to 4294967295, not undefined"],
        [function () { component.backUpEndTimeChanged(1, 2.5); },
         "component.backUpEndTimeChanged: lParam must be a whole number from -2147483648 to 2147483647, not 2.5"],
        [function () { component.send(component.WM_OPENNETPLAYBYTIME, -1, 0); },
         "component.send: wParam must be a whole number from 0 to 4294967295, not -1"],
        [function () { component.holdingMouseByTime(1, 2, "3"); },
         "component.holdingMouseByTime: the second integer must be a whole number from -2147483648 to 2147483647, not \"3\""],
        [function () { component.setAnswer("SetTimeCursorEnable", "no"); },
         "component.setAnswer: the answer must be true or false, not no"],
        [function () { component.setModuleAvailable(0); },
         "component.setModuleAvailable: the value must be true or false, not 0"],
        [function () { host.resize(-1, 100); },
         "host.resize: the width must be a whole number from 0 to 32767, not -1"],
        [function () { host.resize(100, 1e10); },
         "host.resize: the height must be a whole number from 0 to 32767, not 10000000000"]
    ];
    cases.forEach(function (c) {
        assert.throws(c[0], c[1]);
    });
});
