// Callbacks run inside the plug-in's call, synchronously, and may call the
// plug-in again: replace themselves, register once more, drive the timeline
// and make the component report again while they run.
//   script/page examples/reregistering.js

var log = [];

test("an event without a callback", function () {
    assert.equal(component.backUpEndTimeChanged(1, 1), 0, "the message result of an event without a callback");
});

test("a callback that hands the event over to a successor on its first call", function () {
    function first(channel, time) {
        log.push("first " + channel + " " + time);
        assert.equal(plugin.AddEventListener("OnOpenNetPlayByTime", second), false, "replacing itself");
        log.push("first still running");
    }
    function second(channel, time) {
        log.push("second " + channel + " " + time);
    }
    plugin.AddEventListener("OnOpenNetPlayByTime", first);
    assert.equal(component.openNetPlayByTime(3725, -1), 1, "message result of the first event");
    assert.equal(component.openNetPlayByTime(59, 7), 1, "message result of the second event");
    assert.deepEqual(log, ["first -1 1:2:5", "first still running", "second 7 0:0:59"], "a callback replacing itself");
});

test("a callback that registers itself again at every call, and counts", function () {
    log = [];
    var calls = 0;
    function again(begin, channel) {
        calls += 1;
        plugin("BackUpBeginTimeChanged", again);
        log.push("again " + begin + " " + channel);
    }
    plugin("BackUpBeginTimeChanged", again);
    component.backUpBeginTimeChanged(0, 0);
    component.backUpBeginTimeChanged(4294967295, 2);
    assert.equal(calls, 2, "calls of a callback that registers itself again");
    assert.deepEqual(log, ["again 0 0", "again 4294967295 2"], "arguments of the backup events");
});

// The event that the component reports from inside a callback arrives first.
test("a callback that drives the timeline and makes the component report another action", function () {
    log = [];
    component.reset();
    plugin.AddEventListener("BackUpEndTimeChanged", function (end, channel) {
        log.push("end " + end + " " + channel);
    });
    plugin("OnHoldingMouseByTime", function (x, y, time) {
        log.push("mouse " + x + " " + y + " " + time);
        plugin.MoveAxes(x);
        assert.equal(component.backUpEndTimeChanged(7, -3), 1, "message result of the nested event");
        log.push("mouse done");
        return "a result the plug-in gives back";
    });
    assert.equal(component.holdingMouseByTime(86400, 12, -7), 1, "message result of the outer event");
    assert.deepEqual(log, ["mouse 12 -7 24:0:0", "end 7 -3", "mouse done"], "a nested event");
    assert.deepEqual(component.calls().map(function (call) { return call.description; }), ["MoveAxes(12)"],
                     "what the callback asked of the component");
});

test("one function under two names is one object to the plug-in", function () {
    log = [];
    function either(a, b) {
        log.push("either " + a + " " + b);
    }
    plugin.AddEventListener("BackUpBeginTimeChanged", either);
    plugin.AddEventListener("BackUpEndTimeChanged", either);
    component.backUpBeginTimeChanged(1, 2);
    component.backUpEndTimeChanged(3, 4);
    assert.deepEqual(log, ["either 1 2", "either 3 4"], "one callback under two names");
});

// A message the plug-in passes on to the window's own procedure, which
// answers 77 to every message from WM_USER on.
test("a name the plug-in keeps but never fires, and a message it passes on", function () {
    plugin.AddEventListener("Talk", function () { throw new Error("Talk is never fired"); });
    assert.equal(component.send(component.WM_OPENNETPLAYBYTIME + 50, 1, 2), 77, "an unknown message's result");
});
