'use strict';
// jsdom's own objects are of Node's realm (its DOM classes, their methods,
// some of its errors, its style objects), and the page reaches them; its
// sloppy code even hands a page Node's global, as the `this` of a method
// the page calls on nothing. So before the page's first script:
// - Node's global holds nothing that loads a module, opens a file, a socket
//   or a process, or writes a descriptor: the page side's modules took what
//   they use of it as they loaded (libraries.js gives jsdom's its own), and
//   the global is then fixed, so that a page cannot change what the host's
//   code finds there either;
// - Node's function constructors are taken off their prototypes, since they
//   compile code in Node's realm;
// - the stack-trace hook of Node's realm is fixed, so that no call sites of
//   its frames reach anyone;
// - the shared prototypes and constructors are frozen, so that a page
//   cannot change them under the host; their methods stay overridable on
//   the objects that inherit them, as in browsers, whose prototypes are not
//   frozen: an assignment such as `event.toString = f` gives the event a
//   property of its own instead of failing on the frozen prototype.

// What Node's global gives that a page must not have: the process and its
// descriptors, the module loader, uninitialised memory, the network.
const Withheld = ['process', 'Buffer', 'console', 'require', 'module', 'exports', '__filename', '__dirname',
  'fetch', 'FormData', 'Headers', 'Request', 'Response', 'WebSocket', 'EventSource', 'navigator'];

function emptyNodeGlobal() {
  for (const name of Withheld) delete globalThis[name];
  // Node.js makes many of its globals on first use, with getters that load
  // their modules: they are made now and kept as plain values.
  for (const key of Reflect.ownKeys(globalThis)) {
    const descriptor = Object.getOwnPropertyDescriptor(globalThis, key);
    if (!descriptor.get) continue;
    Object.defineProperty(globalThis, key, { value: globalThis[key], writable: false, enumerable: descriptor.enumerable });
  }
  Object.freeze(globalThis);
}

// Each writable data property of a prototype about to be frozen becomes an
// accessor whose setter gives the receiver a property of its own.
function overridable(prototype) {
  for (const key of Reflect.ownKeys(prototype)) {
    const descriptor = Object.getOwnPropertyDescriptor(prototype, key);
    if (!('value' in descriptor) || !descriptor.writable || !descriptor.configurable) continue;
    const { value } = descriptor;
    Object.defineProperty(prototype, key, {
      get() { return value; },
      set(replacement) {
        if (this === prototype) throw new TypeError(`Cannot assign to read only property '${String(key)}' of a frozen prototype`);
        if ((typeof this !== 'object' || this === null) && typeof this !== 'function') return;
        Object.defineProperty(this, key, { value: replacement, writable: true, enumerable: true, configurable: true });
      },
      enumerable: descriptor.enumerable,
      configurable: false,
    });
  }
}

function lockNodeRealm() {
  emptyNodeGlobal();
  const functionKinds = [function () {}, async function () {}, function* () {}, async function* () {}];
  const functionPrototypes = functionKinds.map((kind) => Object.getPrototypeOf(kind));
  for (const prototype of functionPrototypes) {
    Object.defineProperty(prototype, 'constructor', { value: undefined, writable: true, configurable: true });
  }
  Object.defineProperty(Error, 'prepareStackTrace', { value: undefined, writable: false, configurable: false });
  const errors = [Error, TypeError, RangeError, SyntaxError, ReferenceError, EvalError, URIError, AggregateError];
  const iteratorPrototype = Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]()));
  const prototypes = [
    Object.prototype, Function.prototype, Array.prototype, String.prototype, Number.prototype, Boolean.prototype,
    Symbol.prototype, BigInt.prototype, RegExp.prototype, Date.prototype, Promise.prototype, Map.prototype,
    Set.prototype, WeakMap.prototype, WeakSet.prototype, iteratorPrototype, ...functionPrototypes,
    ...errors.map((type) => type.prototype),
  ];
  for (const prototype of new Set(prototypes)) overridable(prototype);
  const shared = [...prototypes, Object, Array, Promise, Reflect, JSON, Math, ...errors];
  for (const object of shared) Object.freeze(object);
}

module.exports = { lockNodeRealm };
