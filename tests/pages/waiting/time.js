// The page's time while a case waits: Date and performance.now() follow the
// page's clock, wait() lets it pass with the timers due running in order,
// until() runs them one by one, and posted component messages reach the
// page's callbacks in between.
var startedAt = Date.now();

test("the page's clock starts at the real time", function () {
    assert.ok(startedAt > Date.UTC(2024, 0, 1), "Date.now() is " + startedAt);
    assert.ok(new Date() instanceof Date);
    assert.equal(typeof Date(), "string");
    assert.equal(new Date(0).getTime(), 0);
    assert.equal(Date.parse("1970-01-01T00:00:01Z"), 1000);
});

test("Date and performance.now() see the time a timer waited", async function () {
    var date = Date.now();
    var performed = performance.now();
    await new Promise(function (resolve) { setTimeout(resolve, 1500); });
    assert.equal(Date.now() - date, 1500);
    assert.equal(new Date().getTime() - date, 1500);
    assert.equal(performance.now() - performed, 1500);
});

test("wait() lets the page's time pass: the timers due by then run, in order", async function () {
    var order = [];
    setTimeout(function () { order.push("c"); }, 300);
    setTimeout(function () { order.push("a"); }, 100);
    setTimeout(function () { order.push("b"); }, 200);
    var before = Date.now();
    await wait(200);
    assert.deepEqual(order, ["a", "b"]);
    assert.equal(Date.now() - before, 200);
    await wait(100);
    assert.deepEqual(order, ["a", "b", "c"]);
});

test("until() runs the page's timers one by one until its condition holds, and answers its value", async function () {
    var ticks = 0;
    var before = Date.now();
    var clock = setInterval(function () { ticks++; }, 100);
    var seen = await until(function () { return ticks >= 3 && "three ticks"; }, { timeout: 1000 });
    clearInterval(clock);
    assert.equal(seen, "three ticks");
    assert.equal(ticks, 3);
    assert.equal(Date.now() - before, 300);
});

test("a component message posted during a case reaches the page's callback while it waits", async function () {
    var got = [];
    plugin.AddEventListener("OnOpenNetPlayByTime", function (channel, time) { got.push(channel + " " + time); });
    component.postOpenNetPlayByTime(60, 1);
    assert.deepEqual(got, []);
    await wait(0);
    assert.deepEqual(got, ["1 0:1:0"]);
});

var order = [];
test("cases run in the order given, each after the one before has ended", async function () {
    await wait(50);
    order.push("first");
});
test("so this one starts once the first has ended", function () {
    order.push("second");
    assert.deepEqual(order, ["first", "second"]);
});

test("a loop that waits for Date to move sees the real time pass, and the time it took stays", function () {
    var end = Date.now() + 200;
    while (Date.now() < end) {
        // waits, as some pages do
    }
    assert.ok(Date.now() >= end);
});
test("after it the page's Date goes on from there", function () {
    assert.ok(Date.now() - startedAt >= 200);
});
