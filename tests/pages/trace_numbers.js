// Three functions, each passed once and dropped again: each is a page
// object of its own in the trace, also where the browser makes one at the
// address of the one before.
for (var i = 0; i < 3; ++i) {
    try {
        plugin.MoveAxes(function () {});
    } catch (e) {
    }
}
