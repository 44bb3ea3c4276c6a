// Destroying the embedding and creating a new one, as a page does when it
// removes the plug-in's element and adds another; also a component library
// that gives no component.
//   script/page examples/checks.js examples/recreate.js

var heard = [];
plugin("OnOpenNetPlayByTime", function (channel, time) { heard.push("old " + time); });
component.reset();
host.resize(640, 200);
expectList(componentSaw(), ["ResizeToWindow()"], "a resized window");
expectError(function () { host.create(); }, "the page has its embedding already; host.destroy() it first",
            "creating a second embedding");

// After NPP_Destroy the component is given back, so it sends nothing more,
// and the page hears nothing.
component.reset();
var old = plugin;
host.destroy();
expectList(componentSaw(), ["ReleaseKelvoraModule(component)"], "what destroying did to the component");
expect(component.openNetPlayByTime(10, 1), 0, "the result of a message from a component given back");
expectList(heard, [], "events after destroy");
// The page's old object stays, but every call on it fails.
expectFailedCall(function () { old.MoveAxes(1); }, "a method of the destroyed embedding");
expectFailedCall(function () { old("OnOpenNetPlayByTime", function () {}); }, "registering on the destroyed embedding");

// A new embedding: a new component on a new window, and a new object.
component.reset();
var made = host.create();
expect(made === plugin, true, "host.create() answers the new plugin");
expectList(componentSaw(), ["GetKelvoraModule()", "AttachWindow(window, 4, 4)", "ResizeToWindow()"],
           "what creating did to the component");
plugin("OnOpenNetPlayByTime", function (channel, time) { heard.push("new " + time); });
component.openNetPlayByTime(3600, 1);
expectList(heard, ["new 1:0:0"], "events of the new embedding");

// A component library that gives no component: the plug-in refuses the
// window, and the page has no plugin until it is embedded again.
host.destroy();
component.setModuleAvailable(false);
expectError(function () { host.create(); }, "NPP_SetWindow answered NPERR_MODULE_LOAD_FAILED_ERROR",
            "creating without a component");
expect(plugin, null, "plugin without a component");
host.destroy();
component.setModuleAvailable(true);
host.create();
expect(plugin.SetTimeCursorEnable(1, true), true, "a method of the embedding made once the library gives components");

console.log("embeddings are destroyed and created again as in a browser");
