// A page with a mistake, for the test that the page host reports it with
// its line: the method's name is misspelt, so reading it gives undefined,
// and calling that throws.
plugin.AddEventListener("OnOpenNetPlayByTime", function () {});
plugin.MoveAxes(3);
plugin.MoveAxis(3);
console.log("never reached");
