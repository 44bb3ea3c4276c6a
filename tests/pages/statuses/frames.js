// A frame's code is the page's: what its listener and its timer leave
// uncaught are the page's errors, at their lines, its console prints as the
// page's does, and its timers run on the page's clock, in turn with the
// page's own.
var frame = document.createElement("iframe");
document.body.appendChild(frame);
var inner = frame.contentWindow;
inner.addEventListener("ping", function () { throw new Error("the frame's listener"); });
inner.dispatchEvent(new inner.Event("ping"));
inner.setTimeout(function () { throw new TypeError("the frame's timer"); }, 5000);
inner.console.log("the frame's console:", [1, "two"]);

test("a frame's timer runs at its time on the page's clock", async function () {
    var start = Date.now();
    var ran = [];
    inner.setTimeout(function () { ran.push(inner.Date.now() - start); }, 1000);
    await wait(999);
    assert.deepEqual(ran, []);
    await wait(1);
    assert.deepEqual(ran, [1000]);
});
test("a removed frame's timers no longer run", async function () {
    var gone = document.createElement("iframe");
    document.body.appendChild(gone);
    var ran = 0;
    gone.contentWindow.setInterval(function () { ran++; }, 10);
    gone.contentWindow.setTimeout(function () { ran++; }, 10);
    await wait(25);
    assert.equal(ran, 3);
    gone.remove();
    await wait(100);
    assert.equal(ran, 3);
});
