// The page of script files: its plugin and host, after walk.js.
var roots = [[plugin, 'plugin'], [host, 'host'], [plugin.MoveAxes, 'plugin.MoveAxes'], [plugin.toString, 'plugin.toString']];
roots = roots.concat(outcomes([
  ['plugin.MoveAxes("x")', function () { return plugin.MoveAxes('x'); }],
  ['plugin.NoSuchMember()', function () { return plugin.NoSuchMember(); }],
  ['plugin()', function () { return plugin(); }],
  ['host.resize(-1, 0)', function () { return host.resize(-1, 0); }],
  ['host.create()', function () { return host.create(); }],
  ['plugin + ""', function () { return plugin + ''; }],
]));
test('nothing of the plug-in\'s wrapper or the host object leads out of the page\'s realm', function () {
  assert.deepEqual(foreignPaths(roots), []);
});
