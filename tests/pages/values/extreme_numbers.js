// Numbers at the ends of the double range pass to the plug-in, and the host
// writes each as the page's engine would.
[Number.MAX_VALUE, 1e-310, 2.2250738585072014e-308, -Number.MIN_VALUE, 0.1 + 0.2].forEach(function (n) {
    plugin.MoveAxes(n);
});
console.log("every number reached the plug-in");
