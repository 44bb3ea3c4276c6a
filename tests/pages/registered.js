// The page of the registration test: the plug-in found through the registry
// drives the stand-in beside it, and how many plug-ins the page sees.
plugin.MoveAxes(4);
var seen = component.calls().map(function (call) { return call.description; }).join("; ");
if (seen.indexOf("MoveAxes(4)") < 0)
    throw new Error("the component saw: " + seen);
console.log("the registered plug-in drove the component");
console.log("plug-ins listed: " + navigator.plugins.length);
