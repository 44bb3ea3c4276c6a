// Drives tests/pages/waiting/late_setup.html, unchanged: it waits, as a
// person would, until the page shows its viewer.
test("the page is still loading when the driver starts", function () {
    assert.equal($("#notice").text(), "Loading...");
    assert.equal(document.getElementById("timeline"), null);
});

test("until() lets the page's timers run until the viewer is ready", async function () {
    await until(function () { return $("#notice").text() === "Viewer ready"; }, { timeout: 1000 });
    assert.equal(typeof document.getElementById("timeline").MoveAxes, "function");
});

test("the page's Date saw its timer wait 250 ms", function () {
    assert.equal(setUpAfter, 250);
});

test("the viewer's events reach the page once it is set up", async function () {
    component.postOpenNetPlayByTime(3725, 2);
    await wait(10);
    assert.equal($("#log li").text(), "play 2 1:2:5");
});
