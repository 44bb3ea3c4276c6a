// A callback stopped by the time limit: the plug-in's call of it still gets
// its answer, so the plug-in is destroyed and shut down from the top.
plugin.AddEventListener("OnOpenNetPlayByTime", function () {
    for (;;) {}
});
component.openNetPlayByTime(60, 1);
console.log("not reached");
