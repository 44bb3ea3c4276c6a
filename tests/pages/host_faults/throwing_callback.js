// A callback that throws a value with no text: it is printed, the plug-in's
// call of it fails, and the run goes on from the top.
plugin.AddEventListener("OnOpenNetPlayByTime", function () {
    throw Object.create(null);
});
component.openNetPlayByTime(60, 1);
console.log("after the callback, the plug-in answers " + plugin.MoveAxes(1));
