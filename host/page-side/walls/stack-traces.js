'use strict';
// V8 hands a realm's Error.prepareStackTrace a call site for each frame of
// an error's stack, the frames of the host's and jsdom's code among them,
// and a call site of sloppy code answers its frame's `this` and function:
// jsdom's sloppy code, run for the page (its XPath, its style sheets), would
// hand the page Node's global and the libraries' inner functions. Node.js
// reads the hook as `Error.prepareStackTrace` of the global of the error's
// realm. So in each window, whatever `Error` names and whatever hook it is
// given, Node.js finds the host's, which calls the page's with call sites
// of the page's realm: the same answers, but `getThis` and `getFunction`
// answer only with the page's own values, and never for a frame of the
// host's files, as for a frame of strict code.
const { types } = require('util');
const { isPagePlace, shown } = require('../run/places');

const Answers = ['getTypeName', 'getFunctionName', 'getMethodName', 'getFileName', 'getLineNumber', 'getColumnNumber',
  'getEvalOrigin', 'getScriptNameOrSourceURL', 'getScriptHash', 'getEnclosingLineNumber', 'getEnclosingColumnNumber',
  'getPosition', 'getPromiseIndex', 'isToplevel', 'isEval', 'isNative', 'isConstructor', 'isAsync', 'isPromiseAll',
  'toString'];

// A frame of the host's code, jsdom's or Node's, as the page's places tell
// them apart.
function hostFrame(site) {
  return !isPagePlace(shown(site.getFileName() || site.getScriptNameOrSourceURL() || ''));
}

function install(window, realm) {
  const pageObjectPrototype = realm.Object.prototype;
  // Whether the page holds this value of its own: a primitive, or an object
  // whose prototypes lead to the page's Object.prototype.
  const pageOwn = (value) => {
    if ((typeof value !== 'object' || value === null) && typeof value !== 'function') return true;
    let proto = value;
    for (let depth = 0; depth < 10000 && proto !== null; depth++) {
      proto = Reflect.getPrototypeOf(proto);
      if (proto === pageObjectPrototype) return true;
    }
    return false;
  };
  const callSite = (site) => {
    const own = !hostFrame(site);
    const methods = {};
    for (const name of Answers) methods[name] = () => site[name]();
    methods.getThis = () => {
      const value = own ? site.getThis() : undefined;
      return pageOwn(value) ? value : undefined;
    };
    methods.getFunction = () => {
      const value = own ? site.getFunction() : undefined;
      return pageOwn(value) ? value : undefined;
    };
    return realm.object(methods);
  };

  // The page's hook of each object that has stood as `Error`, and the
  // host's hook that Node.js finds in its place.
  const hooks = new WeakMap();
  const callers = new WeakMap();
  const caller = (hook) => {
    if (typeof hook !== 'function') return hook;
    if (!callers.has(hook)) {
      const made = realm.fn('prepareStackTrace', function (error, sites) {
        return Reflect.apply(hook, this, [error, realm.array(Array.from(sites, callSite))]);
      });
      callers.set(hook, made);
      hooks.set(made, hook);
    }
    return callers.get(hook);
  };
  const covered = new WeakSet();
  const cover = (holder) => {
    if (covered.has(holder)) return;
    if (types.isProxy(holder)) throw realm.error('TypeError', 'Error cannot name a Proxy in this page host');
    let hook = holder.prepareStackTrace;
    const own = Reflect.getOwnPropertyDescriptor(holder, 'prepareStackTrace');
    const defined = Reflect.defineProperty(holder, 'prepareStackTrace', {
      get: realm.maker.method('get prepareStackTrace', () => caller(hook)),
      set: realm.fn('set prepareStackTrace', (value) => { hook = hooks.has(value) ? hooks.get(value) : value; }),
      enumerable: own ? own.enumerable : false,
      configurable: false,
    });
    if (!defined) throw realm.error('TypeError', 'Error cannot name an object whose prepareStackTrace is fixed in this page host');
    covered.add(holder);
  };
  // A primitive that stands as `Error` leads Node.js to its own realm's
  // prototypes, which are frozen.
  let current = window.Error;
  cover(current);
  realm.defineProperty(window, 'Error', {
    // The getters answer what the page gave, of whatever realm.
    get: realm.maker.method('get Error', () => current),
    set: realm.fn('set Error', (value) => {
      if ((typeof value === 'object' && value !== null) || typeof value === 'function') cover(value);
      current = value;
    }),
    enumerable: false,
    configurable: false,
  });
}

module.exports = { install };
