// One call whose number the trace shows as the browser passes it.
plugin.MoveAxes(3);
// A callback the plug-in keeps: it retains the page's object.
plugin.AddEventListener("Talk", function () {});
