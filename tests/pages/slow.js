// A page that runs for ten seconds and then uses the plug-in, for the test of
// runs started together.
var end = Date.now() + 10000;
while (Date.now() < end) {
}
plugin.MoveAxes(1);
console.log("the slow page ran to its end");
