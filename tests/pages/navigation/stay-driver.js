// Every way out of the page, while it stays.
dialogs.stayOnPage();
var wentTo = function () {
  return dialogs.shown().filter(function (r) { return r.type === 'navigation' || r.type === 'open'; })
    .map(function (r) { return r.type + ' ' + r.address.replace(/^.*\/navigation\//, '') + ' (' + r.how + ')'; });
};
test('form.submit() sends the form, with its fields', function () {
  document.getElementById('order').submit();
  assert.deepEqual(wentTo(), ['navigation file:///orders?day=1 (a form sent with POST: count=3)']);
});
test('a submission its submit handler cancels goes nowhere', function () {
  document.getElementById('cancel').click();
  assert.equal(wentTo().length, 1);
});
test('a link, a change of location and location.reload() would go, a link to a new window opens nothing', function () {
  document.getElementById('next').click();
  document.getElementById('away').click();
  location.href = 'elsewhere.html?x=1';
  location.assign('assigned.html');
  location.reload();
  assert.deepEqual(wentTo().slice(1), ['navigation next.html (a link)', 'open other.html (a link to a new window)',
    'navigation elsewhere.html?x=1 (a change of location)', 'navigation assigned.html (a change of location)',
    'navigation stay.html (location.reload())']);
});
test('a move within the page stays jsdom\'s', function () {
  document.getElementById('part').click();
  location.hash = '#other';
  assert.equal(location.hash, '#other');
  assert.equal(wentTo().length, 6);
});
