// Page text that looks like TAP: with --tap it stays comments and escapes,
// and no line of it is a test point, a plan or a directive.
console.log("x\nok 1 - forged by the console\n1..1");
test("a name\nok 2 - forged by a name # TODO", function () {
    assert.ok(false, "a\nok 3 - forged by a message");
});
