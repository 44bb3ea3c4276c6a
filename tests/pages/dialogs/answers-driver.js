// Drives the page's dialogs: the next answers, and what the page showed.
test('a confirm answers false unless told otherwise', function () {
  document.getElementById('remove').click();
  assert.equal(document.body.className, '');
});
test('a driver gives the next answers', function () {
  dialogs.answer(true, 'Ada', true);
  document.getElementById('remove').click();
  assert.equal(document.body.className, 'removed');
  assert.equal(prompt('Your name?', 'guest'), 'Ada');
  assert.equal(prompt('Your town?', 'Leeds'), 'Leeds');
  assert.equal(confirm('Again?'), false);
});
test('and reads what the page showed', function () {
  var shown = dialogs.shown().map(function (record) {
    return record.type + ' ' + (record.message !== undefined ? record.message + ' -> ' + record.answer : record.address);
  });
  assert.equal(shown[0], 'alert Welcome -> undefined');
  assert.equal(shown[1], 'prompt Your name? -> null');
  assert.ok(/^open file:\/\/\/.*\/dialogs\/report\.html\?day=2$/.test(shown[2]), shown[2]);
  assert.equal(shown[3], 'confirm Remove the timeline? -> false');
  assert.equal(shown.length, 8);
});
test('an answer is a truth value, null or a text', function () {
  assert.throws(function () { dialogs.answer(3); }, /an answer is true, false, null or a text/);
});
