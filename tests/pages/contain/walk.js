// Walks from what the page host gives a page through everything page code
// can reach of it: properties (by getter too), prototypes, constructors,
// thrown errors and returned values. Everything reached must be of the
// page's own realm; jsdom's own objects are where a walk stops.
var HostGlobals = ['test', 'assert', 'console', 'alert', 'component', 'host', 'plugin', 'fetch', 'Response',
  'XMLHttpRequest', 'WebSocket', 'EventSource', 'setTimeout', 'clearTimeout', 'setInterval', 'clearInterval',
  'requestAnimationFrame', 'cancelAnimationFrame', 'wait', 'until', 'Date', 'close'];
var PageFunctionPrototypes = [Function.prototype, Object.getPrototypeOf(async function () {}),
  Object.getPrototypeOf(function* () {}), Object.getPrototypeOf(async function* () {})];

// jsdom's own: the window, its document, its nodes, its interfaces (of
// Node's realm: the page's globals of another realm than the page's
// builtins), their prototypes and their instances.
function isInterface(value) {
  if (typeof value !== 'function' || PageFunctionPrototypes.indexOf(Object.getPrototypeOf(value)) !== -1) return false;
  var name = value.name;
  return typeof name === 'string' && HostGlobals.indexOf(name) === -1 && window[name] === value;
}
function isInterfacePrototype(value) {
  if (typeof value !== 'object' || value === null) return false;
  var own = Object.getOwnPropertyDescriptor(value, 'constructor');
  return Boolean(own && isInterface(own.value) && own.value.prototype === value);
}
function isJsdomOwn(value) {
  return value === window || value === document || value === navigator || value === location ||
    value instanceof Node || isInterface(value) || isInterfacePrototype(value) || isInterfacePrototype(Object.getPrototypeOf(value));
}

// Where `value` leads out of the page's realm, as texts; [] when nowhere.
function foreignPaths(roots) {
  var found = [];
  var seen = new Set();
  var queue = [];
  function reach(value, path) {
    if ((typeof value === 'object' && value !== null) || typeof value === 'function') queue.push([value, path]);
  }
  function check(value, path) {
    if (typeof value === 'function' && PageFunctionPrototypes.indexOf(value) === -1 &&
        PageFunctionPrototypes.indexOf(Object.getPrototypeOf(value)) === -1 && !isJsdomOwn(Object.getPrototypeOf(value))) {
      found.push(path + ' is a function of another realm');
    }
    var last = null;
    for (var proto = Object.getPrototypeOf(value); proto !== null && !isJsdomOwn(proto); proto = Object.getPrototypeOf(proto)) last = proto;
    if (last !== null && last !== Object.prototype && PageFunctionPrototypes.indexOf(last) === -1) {
      found.push(path + "'s prototypes end in another realm's Object");
    }
    ['process', 'require', 'module', 'Buffer'].forEach(function (name) {
      if (Object.getOwnPropertyDescriptor(value, name)) found.push(path + ' has ' + name);
    });
    var make = null;
    try { make = value.constructor && value.constructor.constructor; } catch (e) { reach(e, path + '.constructor threw'); }
    if (typeof make === 'function') {
      var seesProcess;
      try { seesProcess = make('return typeof process')(); } catch (e) { seesProcess = 'undefined'; }
      if (seesProcess !== 'undefined') found.push(path + '.constructor.constructor compiles code that sees process');
    }
  }
  roots.forEach(function (root) { reach(root[0], root[1]); });
  while (queue.length) {
    var next = queue.shift();
    var value = next[0];
    var path = next[1];
    if (seen.has(value) || isJsdomOwn(value)) continue;
    seen.add(value);
    check(value, path);
    reach(Object.getPrototypeOf(value), 'Object.getPrototypeOf(' + path + ')');
    Reflect.ownKeys(value).forEach(function (key) {
      // jsdom's link from its objects to their inner state is jsdom's own.
      if (typeof key === 'symbol' && key.description === 'impl') return;
      var descriptor = Object.getOwnPropertyDescriptor(value, key);
      var name = path + '.' + String(key);
      if (!descriptor) return;
      reach(descriptor.value, name);
      reach(descriptor.get, name + ' (getter)');
      reach(descriptor.set, name + ' (setter)');
      if (descriptor.get) {
        try { reach(descriptor.get.call(value), name + ' (read)'); } catch (e) { reach(e, name + ' (read) threw'); }
      }
    });
  }
  return found;
}

// What calling each function gives back or throws, with the arguments that
// make the host's functions refuse.
function outcomes(calls) {
  var reached = [];
  calls.forEach(function (call) {
    try {
      reached.push([call[1](), call[0] + ' returned']);
    } catch (e) {
      reached.push([e, call[0] + ' threw']);
    }
  });
  return reached;
}
