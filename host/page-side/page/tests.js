'use strict';
// test(name, fn) and assert, in the page's window: each case prints its
// result as it ends, with the page's line of a failed check.
const { text } = require('./console');
const { pagePlace } = require('../run/places');
const { textOf, placeOf } = require('../run/errors');

// install(...) answers the page's cases (Cases, below).
function install(window, realm, output, guard) {
  const RegExpOfPage = window.RegExp;
  const testOfPage = RegExpOfPage.prototype.test;
  // The page's values are read in its realm: what a read throws (a
  // revoked Proxy, a trap that breaks the rules) is the page's own error.
  const read = realm.read;
  // A text in quotes, so that "1" and 1 read apart.
  const show = (value) => (typeof value === 'string' ? JSON.stringify(value) : text(value));
  function fail(message, what) {
    const error = realm.error('Error', message ? `${realm.string(message)}: ${what}` : what);
    error.name = 'AssertionError';
    throw error;
  }
  const same = (a, b) => a === b || (a !== a && b !== b);
  // Arrays and plain objects, those without a prototype too.
  const isPlain = (value) => {
    if (value === null || typeof value !== 'object') return false;
    if (read.isArray(value)) return true;
    const prototype = read.prototypeOf(value);
    return prototype === null || read.prototypeOf(prototype) === null;
  };
  function deepSame(a, b) {
    if (!isPlain(a) || !isPlain(b)) return same(a, b);
    if (read.isArray(a) !== read.isArray(b)) return false;
    const keys = read.keys(a);
    if (keys.length !== read.keys(b).length) return false;
    return Array.prototype.every.call(keys, (key) => read.hasOwn(b, key) && deepSame(read.member(a, key), read.member(b, key)));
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
      if (typeof fn !== 'function') throw realm.error('TypeError', `assert.throws: fn must be a function, not ${show(fn)}`);
      try {
        read.apply(fn, undefined, []);
      } catch (error) {
        const text = error !== null && typeof error === 'object' ? read.member(error, 'message') : read.String(error);
        if (typeof expected === 'string' && text !== expected) fail(message, `expected an error ${show(expected)}, got ${show(text)}`);
        if (read.isInstance(expected, RegExpOfPage) && !read.apply(testOfPage, expected, [text])) {
          fail(message, `expected an error matching ${show(expected)}, got ${show(text)}`);
        }
        if (typeof expected === 'function' && !read.isInstance(error, expected)) {
          fail(message, `expected a ${read.member(expected, 'name') || 'different error'}, got ${show(read.String(error))}`);
        }
        return error;
      }
      return fail(message, 'expected an error, but nothing was thrown');
    },
  });
  const cases = new Cases(realm, output, guard);
  window.test = realm.fn('test', (name, fn) => cases.add(nameOf(name), fn, pagePlace(new Error().stack)));
  return cases;
}

// A case's name as a text, whatever the page gave.
function nameOf(value) {
  if (typeof value === 'string') return value;
  try {
    return String(value);
  } catch {
    try {
      return Object.prototype.toString.call(value);
    } catch {
      return 'a case whose name has no text';
    }
  }
}

// Why a thrown value failed a case, as a text, whatever was thrown. A
// failed check says what it expected; anything else was left uncaught.
function failureOf(thrown) {
  try {
    if (thrown !== null && typeof thrown === 'object' && thrown.name === 'AssertionError') {
      return String(thrown.message) || 'an assertion failed, with no message';
    }
  } catch {
    // its text below
  }
  return `uncaught ${textOf(thrown)}`;
}

// The page's test() cases, one after another in the order given: a case
// whose function answers a promise (an async function) is awaited before the
// next one starts, while the page's time goes on. A case passes only when its
// function returns, or its promise resolves, without a throw, and nothing it
// set off left an error uncaught.
class Cases {
  // guard(place, fn) runs page code that the host starts on its own turn
  // under the time limit.
  constructor(realm, output, guard) {
    this.realm = realm;
    this.output = output;
    this.guard = guard;
    this.queue = [];
    this.current = null;
    this.stopped = false;
    // The page's own, before any of its code can replace them.
    this.Promise = realm.Promise;
    this.resolve = realm.Promise.resolve;
    this.then = realm.Promise.prototype.then;
  }

  add(title, fn, place) {
    this.queue.push({ title, fn, place, failure: null, settled: false });
    if (!this.current) this.next();
  }

  // Whether a case has yet to end.
  busy() { return this.current !== null || this.queue.length > 0; }

  // Whether a case awaits its promise.
  awaiting() { return this.current !== null && this.current.awaiting; }

  next() {
    while (!this.stopped && !this.current && this.queue.length > 0) this.start(this.queue.shift());
  }

  start(entry) {
    this.current = entry;
    this.output.testStarted(entry.title);
    if (typeof entry.fn !== 'function') {
      this.settle(entry, `test: the case has no function to run (it was given ${text(entry.fn)})`, entry.place);
      return;
    }
    let value;
    let thenable;
    try {
      value = entry.fn();
      thenable = value !== null && (typeof value === 'object' || typeof value === 'function') &&
        typeof value.then === 'function';
    } catch (thrown) {
      this.settle(entry, failureOf(thrown), placeOf(thrown) || entry.place);
      return;
    }
    if (!thenable) {
      this.settle(entry, null, '');
      return;
    }
    entry.awaiting = true;
    const resolved = this.realm.fn('resolved', () => this.settle(entry, null, ''));
    const rejected = this.realm.fn('rejected', (reason) => this.settle(entry, failureOf(reason), placeOf(reason) || entry.place));
    this.then.call(this.resolve.call(this.Promise, value), resolved, rejected);
  }

  // The case ends: its first failure, if any, is what it reports.
  settle(entry, failure, place) {
    if (entry.settled) return;
    entry.settled = true;
    if (this.current === entry) this.current = null;
    const first = entry.failure || (failure !== null ? { failure, place } : null);
    this.output.test(entry.title, first ? first.failure : null, first ? first.place : '');
    if (entry.awaiting) this.guard('a test() case of the page', () => this.next());
    else this.next();
  }

  // An error left uncaught while a case runs is that case's: its first such
  // error is its failure, and later ones are printed with its name.
  claim(failure, place) {
    const entry = this.current;
    if (!entry) return false;
    if (!entry.failure) entry.failure = { failure, place };
    else this.output.problem(`${place ? `${place}: ` : ''}${failure} (in the case "${entry.title}")`);
    return true;
  }

  // The case that awaits fails for `why`, and the next ones run.
  failAwaiting(why) {
    const entry = this.current;
    if (entry && entry.awaiting) this.settle(entry, why, entry.place);
  }

  // The run ends: no case starts any more, the one that awaits fails for
  // `why` (when given; else the run's close tells why it was stopped), and
  // those that never started fail.
  stop(why) {
    this.stopped = true;
    if (why) this.failAwaiting(why);
    const left = this.queue;
    this.queue = [];
    for (const entry of left) this.output.test(entry.title, 'the run ended before it ran', entry.place);
  }
}

module.exports = { install };
