// One call whose number the trace shows as the browser passes it; a
// callback the plug-in keeps, which it retains, and calls when the
// component reports.
plugin.MoveAxes(3);
plugin.AddEventListener("OnOpenNetPlayByTime", function () {});
component.openNetPlayByTime(3600, 1);
