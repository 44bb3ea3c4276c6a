// A page of scripts without the plug-in: no embedding to script.
test('the page has no plug-in object, and the host makes none', function () {
  assert.equal(plugin, null);
  assert.throws(function () { host.create(); }, 'there is no plug-in in this run (--no-plugin)');
});
