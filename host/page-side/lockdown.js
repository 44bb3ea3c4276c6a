'use strict';
// jsdom's own objects are of Node's realm (its DOM classes, their methods,
// some of its errors), and the page reaches them: from any of them,
// `constructor.constructor` would be Node's Function, which compiles code
// that sees `process` and `require`, and their prototypes are Node's own,
// which a page could change under the host. So before the page's first
// script, Node's function constructors are taken off their prototypes, the
// stack-trace hook that hands out call sites is fixed, and the shared
// prototypes and constructors are frozen. The host's code and its libraries
// keep working: none of them reaches Function through `constructor`.

function lockNodeRealm() {
  const functionKinds = [function () {}, async function () {}, function* () {}, async function* () {}];
  for (const kind of functionKinds) {
    Object.defineProperty(Object.getPrototypeOf(kind), 'constructor', { value: undefined, writable: false, configurable: false });
  }
  Object.defineProperty(Error, 'prepareStackTrace', { value: undefined, writable: false, configurable: false });
  const errors = [Error, TypeError, RangeError, SyntaxError, ReferenceError, EvalError, URIError, AggregateError];
  const iteratorPrototype = Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]()));
  const shared = [
    Object, Object.prototype, Function.prototype, Array, Array.prototype, String.prototype, Number.prototype,
    Boolean.prototype, Symbol.prototype, BigInt.prototype, RegExp.prototype, Date.prototype, Promise, Promise.prototype,
    Map.prototype, Set.prototype, WeakMap.prototype, WeakSet.prototype, iteratorPrototype, Reflect, JSON, Math,
    ...functionKinds.map((kind) => Object.getPrototypeOf(kind)),
    ...errors, ...errors.map((type) => type.prototype),
  ];
  for (const object of shared) Object.freeze(object);
}

module.exports = { lockNodeRealm };
