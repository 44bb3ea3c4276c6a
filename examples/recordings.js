// The recordings of a day and the helpers of the recording viewer page
// (timeline.html), which loads this file with <script src>.

var SECONDS_PER_HOUR = 3600;
var DAY = "2024-05-01";

function clock(seconds) {
    function two(n) { return (n < 10 ? "0" : "") + n; }
    return two(Math.floor(seconds / 3600)) + ":" + two(Math.floor(seconds / 60) % 60) + ":" + two(seconds % 60);
}

// The timeline writes a time of day without leading zeros ("9:5:0"); the
// times it is given have them ("09:05:00").
function padded(time) {
    return time.split(":").map(function (part) { return (part.length < 2 ? "0" : "") + part; }).join(":");
}

// Every hour from 06:00 to 22:00 has a recording of 50 minutes on the first
// axis; the afternoon has an alarm recording on the second.
function recordingsOfTheDay() {
    var recordings = [];
    for (var hour = 6; hour < 22; hour++) {
        var begin = hour * SECONDS_PER_HOUR;
        recordings.push({axis: 0, from: DAY + " " + clock(begin), to: DAY + " " + clock(begin + 50 * 60)});
    }
    recordings.push({axis: 1, from: DAY + " 14:10:00", to: DAY + " 14:25:30"});
    return recordings;
}

function loadRecordings(timeline, recordings) {
    timeline.ClearAllAxesRecordInfo();
    recordings.forEach(function (recording) {
        timeline.AddRecordInfo(recording.axis, recording.from + "|" + recording.to);
    });
}
