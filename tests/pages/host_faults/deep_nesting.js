// Component messages, each sent from the callback of the one before, deeper
// than the window system runs window procedures: the run says where it
// stopped instead of dropping a callback.
var deepest = 0;
plugin.AddEventListener("BackUpEndTimeChanged", function (end, channel) {
    deepest = end;
    if (end < 200)
        component.backUpEndTimeChanged(end + 1, channel);
});
component.backUpEndTimeChanged(1, 1);
console.log("not reached: the callbacks went " + deepest + " deep");
