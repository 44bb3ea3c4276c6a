// Drives tests/pages/real/intranet.html, unchanged, as a person would: fills
// its form, clicks its button, has the viewer report, and checks the page.
function entries() {
    return $("#log li").map(function () { return $(this).text(); }).get();
}

test("the page detected the viewer and embedded it", function () {
    assert.equal(document.getElementById("notice").textContent, "Viewer ready");
    assert.equal(typeof document.getElementById("timeline").MoveAxes, "function");
});

test("the button plays the time and channel of the form", function () {
    document.getElementById("channel").value = "3";
    document.getElementById("time").value = "2024-05-01 10:30:00";
    document.getElementById("play").click();
    var calls = component.calls().map(function (c) { return c.description; });
    assert.ok(calls.indexOf('SetNetPlayTime("2024-05-01 10:30:00", 3)') >= 0, calls.join("; "));
    // SetNetPlayTime answers false even when it succeeds (only a failed call throws).
    assert.equal(entries()[entries().length - 1], "asked to play: false");
});

test("the viewer's events reach the page's handlers", function () {
    component.openNetPlayByTime(3725, 2);
    component.backUpBeginTimeChanged(30000, 2);
    var seen = entries();
    assert.ok(seen.indexOf("play 2 1:2:5") >= 0, seen.join("; "));
    assert.ok(seen.indexOf("backup 2 from 30000") >= 0, seen.join("; "));
});

// Checked once the page's timer is done.
setTimeout(function () {
    test("the page's timer moved the cursor three times", function () {
        assert.ok(entries().indexOf("cursor stopped") >= 0);
        var moves = component.calls().filter(function (c) { return c.operation === "SetTimeCursorEnable"; });
        assert.equal(moves.length, 3);
    });
}, 5000);
