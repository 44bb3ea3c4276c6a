// Argument checking as the page sees it: every kind of value in every
// position, the values the component then receives, and the results the
// page gets back. The same holds whether the browser passes integral numbers
// as Int32 or every number as a Double:
//   script/page examples/checks.js examples/arguments.js
//   script/page examples/checks.js examples/arguments.js --numbers=double

function nothing() {}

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
    var what = "plugin." + method + "(" + args.map(show).join(", ") + ")";
    component.reset();
    if (received === null) {
        expectFailedCall(function () { plugin[method].apply(plugin, args); }, what);
        expectList(componentSaw(), [], what + " reached the component");
    } else {
        expect(plugin[method].apply(plugin, args), result, what);
        expectList(componentSaw(), [received], what + " reached the component as");
    }
});

// The five methods that pass the component's answer on give exactly it.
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
        expect(plugin[method].apply(plugin, c[1]), answer, method + " with the component answering " + answer);
    });
});
component.reset();

// Names: the eighteen methods are methods, nothing else is there.
expect(typeof plugin.MoveAxes, "function", "typeof plugin.MoveAxes");
expect("setProtolForWeb" in plugin, true, "'setProtolForWeb' in plugin");
expect("SetProtolForWeb" in plugin, false, "'SetProtolForWeb' in plugin");
expect(plugin.setui, undefined, "plugin.setui");
expect(plugin.length, undefined, "plugin.length");
expectFailedCall(function () { plugin.anything = 1; }, "setting plugin.anything");

// AddEventListener, also by calling the plug-in itself.
expect(plugin.AddEventListener("Talk", nothing), false, "registering under Talk");
expect(plugin("NoSuchEvent", nothing), false, "registering under an unknown name");
expectFailedCall(function () { plugin.AddEventListener("Talk"); }, "AddEventListener without a callback");
expectFailedCall(function () { plugin.AddEventListener(nothing, "Talk"); }, "AddEventListener with swapped arguments");
expectFailedCall(function () { plugin("Talk", null); }, "plugin(name, null)");
expectList(componentSaw(), [], "registrations reached the component");

console.log(cases.length + " argument cases behave as a browser shows them");
