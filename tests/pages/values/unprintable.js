// Values that have no text reach the host's helpers and the dialogs: the
// helpers refuse them with a readable text, and the dialogs convert them as
// a browser does, so the page gets its own TypeError; neither is a fault of
// the host's.
var bare = Object.create(null);
var revoked = Proxy.revocable({}, {});
revoked.revoke();

var refusals = [
  ['component.setAnswer', function () { component.setAnswer(bare, true); }, RangeError],
  ['component.setAnswer', function () { component.setAnswer('SetUI', bare); }, TypeError],
  ['component.setModuleAvailable', function () { component.setModuleAvailable(bare); }, TypeError],
  ['component.send', function () { component.send(bare, 1, 2); }, RangeError],
  ['host.resize', function () { host.resize(bare, 10); }, Error],
];
refusals.forEach(function (refusal) {
  test(refusal[0] + ' refuses a value without a text, readably', function () {
    var error = assert.throws(refusal[1], refusal[2]);
    assert.ok(error.message.indexOf(refusal[0] + ':') === 0, error.message);
  });
});
test('alert of a value without a text is the page\'s TypeError, as in a browser', function () {
  assert.throws(function () { alert(bare); }, TypeError);
  assert.throws(function () { confirm(bare); }, TypeError);
});
test('the console prints a revoked Proxy', function () {
  console.log(revoked.proxy);
});
