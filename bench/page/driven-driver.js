test("the embedding answers its page", function () {
    assert.equal(document.getElementById("viewer").MoveAxes(3), false);
});
