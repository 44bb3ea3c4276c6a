// Work the unload handler leaves for later, which runs once the plug-in has
// been shut down: its call is refused at once.
window.addEventListener("unload", function () {
    queueMicrotask(function () {
        try {
            plugin.MoveAxes(1);
            console.log("not reached");
        } catch (error) {
            console.log("refused: " + error.message);
        }
    });
});
