// The deferred script of dom.html: it runs once the page is parsed, before
// DOMContentLoaded, and its checks run when the last timer of the page is done.
order.push("deferred script");

setTimeout(function () {
    test("the events come after the deferred script, each listener once", function () {
        assert.deepEqual(order, [
            "inline script",
            "deferred script",
            "document DOMContentLoaded interactive",
            "window DOMContentLoaded",
            "body onload load",
            "load listener load complete"
        ]);
    });
    test("timers run in the order they fall due, on the page's clock", function () {
        assert.deepEqual(fired, ["0 first", "0 second", "interval 1", "text", "interval 2", "interval 3", "200 xy"]);
    });
    test("timers nested deeper than five wait at least 4 ms each", function () {
        // Five at 1000 ms, then 1004 and 1008 by 1010 ms.
        assert.equal(nestedAt1010, 7);
        assert.equal(nested, 10);
    });
}, 2000);
