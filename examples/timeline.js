// A page that drives the timeline as a recording viewer would: it listens to
// the four events, loads a day of recordings, sets the selection, the time
// cursor and the backup range, moves and enlarges the axes, and shows what
// the user's actions on the timeline told it.
//
//   script/page examples/timeline.js

var SECONDS_PER_HOUR = 3600;

function clock(seconds) {
    function two(n) { return (n < 10 ? "0" : "") + n; }
    return two(Math.floor(seconds / 3600)) + ":" + two(Math.floor(seconds / 60) % 60) + ":" + two(seconds % 60);
}

// What the page learns from the timeline, in the order it learns it.
var received = [];

plugin.AddEventListener("OnOpenNetPlayByTime", function (channel, time) {
    received.push("play channel " + channel + " from " + time);
});
plugin.AddEventListener("BackUpBeginTimeChanged", function (begin, channel) {
    received.push("backup of channel " + channel + " begins at " + clock(begin));
});
plugin.AddEventListener("BackUpEndTimeChanged", function (end, channel) {
    received.push("backup of channel " + channel + " ends at " + clock(end));
});
// Calling the plug-in itself registers too, as AddEventListener does.
plugin("OnHoldingMouseByTime", function (x, y, time) {
    received.push("the mouse rests at " + time + " (" + x + ", " + y + ")");
});

// A day of recordings on the first axis: every hour from 06:00 to 22:00 has
// a recording of 50 minutes, and the afternoon has an alarm recording on
// the second axis.
plugin.ClearAllAxesRecordInfo();
var day = "2024-05-01";
for (var hour = 6; hour < 22; hour++) {
    var begin = hour * SECONDS_PER_HOUR;
    plugin.AddRecordInfo(0, day + " " + clock(begin) + "|" + day + " " + clock(begin + 50 * 60));
}
plugin.AddRecordInfo(1, day + " 14:10:00|" + day + " 14:25:30");
plugin.AddRecordToSecAxes(day + " 09:00:00|" + day + " 09:30:00");
plugin.ShowSecAxes(true);
plugin.SetAxesShowNumber(2);
plugin.SetShowType(1);

// The user looks at the morning, then zooms in around nine o'clock.
plugin.SetSelectionByTime(8 * SECONDS_PER_HOUR, true, 10 * SECONDS_PER_HOUR);
var cursorShown = plugin.SetTimeCursorEnable(9 * SECONDS_PER_HOUR, true);
var backupOffered = plugin.EnableBackUpTimeSelect(1, true);
plugin.MoveAxes(-30 * 60);
plugin.EnlargeAxes(2, 9 * SECONDS_PER_HOUR);
plugin.SetNetPlayTime(day + " 09:00:00", 1);
console.log("time cursor shown:", cursorShown, "- backup selection offered:", backupOffered);

// The user acts on the timeline; the component reports each action.
component.openNetPlayByTime(9 * SECONDS_PER_HOUR + 15 * 60, 1);
component.backUpBeginTimeChanged(8 * SECONDS_PER_HOUR + 45 * 60, 1);
component.backUpEndTimeChanged(9 * SECONDS_PER_HOUR + 20 * 60, 1);
component.holdingMouseByTime(9 * SECONDS_PER_HOUR + 5 * 60 + 30, 212, 48);
host.resize(800, 160);

console.log("\nThe page received:");
received.forEach(function (line) { console.log("  " + line); });

console.log("\nThe component was asked:");
component.calls().forEach(function (call) { console.log("  " + call.description); });
