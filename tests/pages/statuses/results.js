// Every result true: a case passes only when its function returns, or its
// promise resolves, without a throw, and nothing it set off was left
// uncaught; whatever it throws fails it with a readable text and its line.
test("an async case that resolves passes", async function () {
    await wait(10);
});
test("an async case that rejects fails at its line", async function () {
    await wait(10);
    throw new Error("rejected later");
});
test("a promise that rejects with no error fails at the case's line", function () {
    return Promise.reject("just a text");
});
test("an assertion with no message fails", function () {
    var error = new Error("");
    error.name = "AssertionError";
    throw error;
});
test("a value without a text fails, readably", function () {
    throw Object.create(null);
});
test("a handler that a click runs and that throws fails the case", function () {
    var button = document.createElement("button");
    button.addEventListener("click", function () { throw new TypeError("the handler's mistake"); });
    document.body.appendChild(button);
    button.click();
});
test("a rejection nobody handles while the case awaits fails it", async function () {
    Promise.reject(new RangeError("nobody listened"));
    await wait(10);
});
test("a timer that throws while the case awaits it fails it", async function () {
    setTimeout(function () { throw new Error("the timer's mistake"); }, 5);
    await wait(10);
});
test("an until() that never holds fails at its line, with what it last returned", async function () {
    await until(function () { return document.querySelector("#viewer"); }, { timeout: 300 });
});
test("a case whose promise nothing settles fails", function () {
    return new Promise(function () {});
});
test(Symbol("a name that is a symbol"), function () {});
test("a case that awaits past the page's time fails, and the run ends normally there", async function () {
    setInterval(function () {}, 1000);
    await wait(120000);
});
test("a case after it never runs, and fails", function () {});
