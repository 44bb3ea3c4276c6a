// Argument checking as the page sees it: every kind of value in every
// position, the values the component then receives, and the results the
// page gets back. The same holds whether the browser passes integral numbers
// as Int32 or every number as a Double:
//   script/page examples/arguments.js
//   script/page --numbers=double examples/arguments.js

var FAILED_CALL = "Error calling method on NPObject!";

function nothing() {}

function shown(value) {
    return typeof value === "string" ? JSON.stringify(value) : String(value);
}

// What the component received since the last component.reset().
function componentSaw() {
    return component.calls().map(function (call) { return call.description; });
}

// [method, arguments, what the component receives (null: the call fails and
// the component receives nothing), what the page receives]
var cases = [
    ["MoveAxes", [5], "MoveAxes(5)", false],
    ["MoveAxes", [5.7], "MoveAxes(5)", false],
    ["MoveAxes", [-5.7], "MoveAxes(-5)", false],
    ["MoveAxes", [-0], "MoveAxes(0)", false],
    ["MoveAxes", [2147483648], "MoveAxes(-2147483648)", false],
    ["MoveAxes", [4294967298.5], "MoveAxes(2)", false],
    ["MoveAxes", [NaN], "MoveAxes(0)", false],
    ["MoveAxes", [Infinity], "MoveAxes(0)", false],
    ["MoveAxes", [5, "extra", nothing], "MoveAxes(5)", false],
    ["MoveAxes", ["5"], null],
    ["MoveAxes", [true], null],
    ["MoveAxes", [null], null],
    ["MoveAxes", [undefined], null],
    ["MoveAxes", [{}], null],
    ["MoveAxes", [], null],
    ["EnlargeAxes", [2, 3], "EnlargeAxes(2, 3)", false],
    ["EnlargeAxes", [2], null],
    ["SetSelectionByTime", [3600, true, 7200], "SetSelectionByTime(3600, true, 7200)", false],
    ["SetSelectionByTime", ["3600", true, 7200], null],
    ["SetSelectionByTime", [3600, 1, 7200], null],
    ["SetSelectionByTime", [3600, true], null],
    ["AddRecordInfo", [2, "a|b"], "AddRecordInfo(2, \"a|b\")", false],
    ["AddRecordInfo", ["a|b", 2], null],
    ["AddRecordToSecAxes", ["a|b"], "AddRecordInfo(-1, \"a|b\")", false],
    ["ClearAllAxesRecordInfo", [], "ClearAllAxesRecordInfo()", false],
    ["ClearAllAxesRecordInfo", [null, {}, "x"], "ClearAllAxesRecordInfo()", false],
    ["SetNetPlayTime", ["2024-05-01 09:00:00", 1], "SetNetPlayTime(\"2024-05-01 09:00:00\", 1)", false],
    ["SetNetPlayTime", ["2024-05-01 09:00:00", "1"], null],
    ["ClearRecordInfo", [3], "ClearRecordInfo(3)", false],
    ["SetShowType", [1], "SetShowType(1)", false],
    ["SetAxesShowNumber", [4], "SetAxesShowNumber(4)", false],
    ["ShowSecAxes", [false], "ShowSecAxes(false)", true],
    ["ShowSecAxes", [1], null],
    ["SetUI", ["<ui/>", 1, 2], "SetUI(\"<ui/>\")", false],
    ["SetUI", [""], "SetUI(\"\")", false],
    ["SetUI", ["before\u0000after"], "SetUI(\"before\")", false],
    ["SetUI", ["\u00e9\u20ac\ud83d\ude00"], "SetUI(\"\\xc3\\xa9\\xe2\\x82\\xac\\xf0\\x9f\\x98\\x80\")", false],
    ["SetUI", [nothing], null],
    ["EnableBackUpTimeSelect", [1, true], "EnableBackUpTimeSelect(1, true)", true],
    ["EnableBackUpTimeSelect", [1, "yes"], null],
    ["SetTimeCursorEnable", [7, false], "SetTimeCursorEnable(7, false)", true],
    ["SetSearchBeginTime", ["09:00:00", true], "SetSearchBeginTime(\"09:00:00\", true)", true],
    ["SetSearchBeginTime", [true, "09:00:00"], null],
    ["SetAxesSectionParam", [true, 1, 2], "SetAxesSectionParam(true, 1, 2)", true],
    ["SetAxesSectionParam", [1, 1, 2], null],
    ["setProtolForWeb", ["rtsp"], "SetProtolForWeb(\"rtsp\")", true],
    ["setProtolForWeb", [], null]
];

cases.forEach(function (c) {
    var method = c[0], args = c[1], received = c[2], result = c[3];
    var what = "plugin." + method + "(" + args.map(shown).join(", ") + ")";
    test(what, function () {
        component.reset();
        if (received === null) {
            assert.throws(function () { plugin[method].apply(plugin, args); }, FAILED_CALL, what);
            assert.deepEqual(componentSaw(), [], "what reached the component");
        } else {
            assert.equal(plugin[method].apply(plugin, args), result, what);
            assert.deepEqual(componentSaw(), [received], "what reached the component");
        }
    });
});

test("the five methods that pass the component's answer on give exactly it", function () {
    [
        ["EnableBackUpTimeSelect", [1, true]],
        ["SetTimeCursorEnable", [1, true]],
        ["SetSearchBeginTime", ["09:00:00", false]],
        ["SetAxesSectionParam", [false, 1, 2]],
        ["SetProtolForWeb", ["rtsp"], "setProtolForWeb"]
    ].forEach(function (c) {
        var method = c[2] || c[0];
        [false, true].forEach(function (answer) {
            component.setAnswer(c[0], answer);
            assert.equal(plugin[method].apply(plugin, c[1]), answer, method + " with the component answering " + answer);
        });
    });
    component.reset();
});

test("the eighteen methods are methods, and a name of the page's own is the element's", function () {
    assert.equal(typeof plugin.MoveAxes, "function", "typeof plugin.MoveAxes");
    assert.equal("setProtolForWeb" in plugin, true, "'setProtolForWeb' in plugin");
    assert.equal("SetProtolForWeb" in plugin, false, "'SetProtolForWeb' in plugin");
    assert.equal(plugin.setui, undefined, "plugin.setui");
    assert.equal(plugin.length, undefined, "plugin.length");
    plugin.anything = 1;
    assert.equal(plugin.anything, 1, "plugin.anything after setting it");
});

test("AddEventListener, also by calling the plug-in itself", function () {
    component.reset();
    assert.equal(plugin.AddEventListener("Talk", nothing), false, "registering under Talk");
    assert.equal(plugin("NoSuchEvent", nothing), false, "registering under an unknown name");
    assert.throws(function () { plugin.AddEventListener("Talk"); }, FAILED_CALL, "AddEventListener without a callback");
    assert.throws(function () { plugin.AddEventListener(nothing, "Talk"); }, FAILED_CALL,
                  "AddEventListener with swapped arguments");
    assert.throws(function () { plugin("Talk", null); }, FAILED_CALL, "plugin(name, null)");
    assert.deepEqual(componentSaw(), [], "registrations reached the component");
});

