test("the driver of the first page ran", function () {
    assert.equal(document.getElementById("viewer").MoveAxes(1), false);
});
