// The page's own checks of what its dialogs answered while it loaded.
test('a dismissed prompt answers null, and window.open null', function () {
  assert.equal(name, null);
  assert.equal(opened, null);
});
