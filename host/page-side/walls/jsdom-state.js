'use strict';
// What the host gives jsdom, jsdom keeps on the window's own properties, in
// reach of the page: its resource loader with the address policy, which
// decides what the page may load, and its virtual console, which hears of
// the page's uncaught errors. So each window's are fixed there, and no page
// can change them or stand its own in their place:
// - jsdom holds a frozen stand-in of the loader that only passes its
//   requests on; the loader itself, its policy, and the prototypes it
//   inherits from jsdom's (whose fetch reads any file) stay in the host's
//   hands, since a loader must be a ResourceLoader when jsdom takes it;
// - the console is frozen; the host may stand a console of its own in for
//   the length of one of jsdom's calls.

// Each window's stand-in console, under each name jsdom has for the window.
const slots = new WeakMap();
const heldLoaders = new WeakSet();

// Freezes `object` and the objects of its data properties, but functions.
function freezeState(object, seen = new WeakSet()) {
  if (typeof object !== 'object' || object === null || seen.has(object)) return;
  seen.add(object);
  Object.freeze(object);
  for (const key of Reflect.ownKeys(object)) {
    const descriptor = Reflect.getOwnPropertyDescriptor(object, key);
    if ('value' in descriptor) freezeState(descriptor.value, seen);
  }
}

// Turns the loader jsdom holds into a stand-in of a copy of it.
function holdLoader(held) {
  if (heldLoaders.has(held)) return;
  const loader = Object.create(Object.getPrototypeOf(held), Object.getOwnPropertyDescriptors(held));
  freezeState(loader);
  // What jsdom reads of its loader, but its fetch, are these texts and flags.
  const kept = ['_strictSSL', '_proxy', '_userAgent'];
  for (const key of Reflect.ownKeys(held)) if (!kept.includes(key)) delete held[key];
  Object.setPrototypeOf(held, null);
  Object.defineProperty(held, 'fetch', { value: (address, options) => loader.fetch(address, options) });
  Object.freeze(held);
  heldLoaders.add(held);
}

function fixState(window) {
  const loader = window._resourceLoader;
  const console = window._virtualConsole;
  holdLoader(loader);
  freezeState(console);
  Object.defineProperty(window, '_resourceLoader', { value: loader, writable: false, configurable: false });
  const slot = { standIn: null };
  for (const name of new Set([window, window._globalProxy, window._globalObject])) slots.set(name, slot);
  Object.defineProperty(window, '_virtualConsole', { get: () => slot.standIn || console, configurable: false });
}

// Runs fn() with jsdom reporting to `standIn` instead of the window's console.
function withConsole(window, standIn, fn) {
  const slot = slots.get(window);
  freezeState(standIn);
  slot.standIn = standIn;
  try {
    return fn();
  } finally {
    slot.standIn = null;
  }
}

module.exports = { fixState, withConsole };
