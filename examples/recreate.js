// Destroying the embedding and creating a new one, as a page does when it
// removes the plug-in's element and adds another; also a component library
// that gives no component.
//   script/page examples/recreate.js

var FAILED_CALL = "Error calling method on NPObject!";

// What the component received since the last component.reset().
function componentSaw() {
    return component.calls().map(function (call) { return call.description; });
}

var heard = [];
plugin("OnOpenNetPlayByTime", function (channel, time) { heard.push("old " + time); });

test("resizing, and one embedding at a time", function () {
    component.reset();
    host.resize(640, 200);
    assert.deepEqual(componentSaw(), ["ResizeToWindow()"], "a resized window");
    assert.throws(function () { host.create(); }, "the page has its embedding already; host.destroy() it first",
                  "creating a second embedding");
});

// After NPP_Destroy the component is given back, so it sends nothing more,
// and the page hears nothing.
test("destroying", function () {
    component.reset();
    var old = plugin;
    host.destroy();
    assert.deepEqual(componentSaw(), ["ReleaseKelvoraModule(component)"], "what destroying did to the component");
    assert.equal(component.openNetPlayByTime(10, 1), 0, "the result of a message from a component given back");
    assert.deepEqual(heard, [], "events after destroy");
    // The page's old object stays, but every call on it fails.
    assert.throws(function () { old.MoveAxes(1); }, FAILED_CALL, "a method of the destroyed embedding");
    assert.throws(function () { old("OnOpenNetPlayByTime", function () {}); }, FAILED_CALL,
                  "registering on the destroyed embedding");
});

// A new embedding: a new component on a new window, and a new object.
test("creating again", function () {
    component.reset();
    var made = host.create();
    assert.equal(made === plugin, true, "host.create() answers the new plugin");
    assert.deepEqual(componentSaw(), ["GetKelvoraModule()", "AttachWindow(window, 4, 4)", "ResizeToWindow()"],
                     "what creating did to the component");
    plugin("OnOpenNetPlayByTime", function (channel, time) { heard.push("new " + time); });
    component.openNetPlayByTime(3600, 1);
    assert.deepEqual(heard, ["new 1:0:0"], "events of the new embedding");
});

// A component library that gives no component: the plug-in refuses the
// window, and the page has no plugin until it is embedded again.
test("a component library that gives no component", function () {
    host.destroy();
    component.setModuleAvailable(false);
    assert.throws(function () { host.create(); }, "NPP_SetWindow answered NPERR_MODULE_LOAD_FAILED_ERROR",
                  "creating without a component");
    assert.equal(plugin, null, "plugin without a component");
    host.destroy();
    component.setModuleAvailable(true);
    host.create();
    assert.equal(plugin.SetTimeCursorEnable(1, true), true,
                 "a method of the embedding made once the library gives components");
});
