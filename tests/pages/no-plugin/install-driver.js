// Checks the page's install branch, as a browser without the plug-in runs it.
test('navigator lists no plug-in and no MIME type', function () {
  assert.equal(navigator.plugins.length, 0);
  assert.equal(navigator.mimeTypes.length, 0);
  assert.equal(navigator.mimeTypes.namedItem('application/grid-plugin-version-1.0.0.1'), null);
});
test('the page offers the installer', function () {
  assert.ok(document.getElementById('install'), 'the install link');
  assert.equal(document.getElementById('timeline'), null);
});
test('an element of the type embeds nothing, and the component helpers refuse', function () {
  var embed = document.createElement('embed');
  embed.type = 'application/grid-plugin-version-1.0.0.1';
  document.body.appendChild(embed);
  assert.equal(embed.MoveAxes, undefined);
  assert.throws(function () { component.of(embed); }, /not an element with a component/);
  assert.throws(function () { component.calls(); }, 'there is no plug-in in this run (--no-plugin)');
});
