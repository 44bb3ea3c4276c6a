'use strict';
// test(name, fn) and assert, in the page's window: each case prints its
// result at once, with the page's line of a failed check.
const { text } = require('./console');
const { pagePlace } = require('./places');

function install(window, realm, output) {
  const RegExpOfPage = window.RegExp;
  // A text in quotes, so that "1" and 1 read apart.
  const show = (value) => (typeof value === 'string' ? JSON.stringify(value) : text(value));
  function fail(message, what) {
    const error = realm.error('Error', message ? `${message}: ${what}` : what);
    error.name = 'AssertionError';
    throw error;
  }
  const same = (a, b) => a === b || (a !== a && b !== b);
  const isPlain = (value) => value !== null && typeof value === 'object' &&
    (Array.isArray(value) || Object.getPrototypeOf(Object.getPrototypeOf(value)) === null);
  function deepSame(a, b) {
    if (!isPlain(a) || !isPlain(b)) return same(a, b);
    if (Array.isArray(a) !== Array.isArray(b)) return false;
    const keys = Object.keys(a);
    if (keys.length !== Object.keys(b).length) return false;
    return keys.every((key) => Object.prototype.hasOwnProperty.call(b, key) && deepSame(a[key], b[key]));
  }
  window.assert = realm.object({
    ok(value, message) {
      if (!value) fail(message, `expected a true value, got ${show(value)}`);
    },
    equal(actual, expected, message) {
      if (!same(actual, expected)) fail(message, `expected ${show(expected)}, got ${show(actual)}`);
    },
    deepEqual(actual, expected, message) {
      if (!deepSame(actual, expected)) fail(message, `expected ${show(expected)}, got ${show(actual)}`);
    },
    throws(fn, expected, message) {
      try {
        fn();
      } catch (error) {
        const text = error !== null && typeof error === 'object' ? error.message : String(error);
        if (typeof expected === 'string' && text !== expected) fail(message, `expected an error ${show(expected)}, got ${show(text)}`);
        if (expected instanceof RegExpOfPage && !expected.test(text)) fail(message, `expected an error matching ${expected}, got ${show(text)}`);
        if (typeof expected === 'function' && !(error instanceof expected)) fail(message, `expected a ${expected.name || 'different error'}, got ${show(String(error))}`);
        return error;
      }
      return fail(message, 'expected an error, but nothing was thrown');
    },
  });
  window.test = realm.fn('test', (name, fn) => {
    const title = String(name);
    let failure = '';
    let stack = '';
    output.testStarted(title);
    try {
      fn();
    } catch (error) {
      const assertion = error !== null && typeof error === 'object' && error.name === 'AssertionError';
      failure = assertion ? String(error.message) : `uncaught ${String(error)}`;
      stack = String((error !== null && typeof error === 'object' && error.stack) || '');
    }
    output.test(title, failure, failure ? pagePlace(stack) : '');
  });
}

module.exports = { install };
