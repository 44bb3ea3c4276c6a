'use strict';
// `wait(ms)` and `until(condition, { timeout })`, in the page's window: a
// driver waits as a person would, while the page's time goes on. Each
// answers a promise of the page's, which the run settles as the page's clock
// moves: wait's once `ms` of the page's time have passed (its timers due by
// then have run), until's once the condition holds, checked before the
// page's next timer runs, or with a failure once the page's clock passes the
// timeout, naming the line of the until() and what the condition last
// returned.
const { text } = require('./console');

// The page's time an until() waits for its condition unless told.
const DefaultTimeout = 5000;

function show(value) {
  return typeof value === 'string' ? JSON.stringify(value) : text(value);
}

// The condition as the page wrote it, short.
function sourceOf(condition) {
  let source;
  try {
    source = Function.prototype.toString.call(condition).replace(/\s+/g, ' ');
  } catch {
    return 'the condition';
  }
  return source.length > 80 ? `${source.slice(0, 77)}...` : source;
}

class Waits {
  // check(fn) runs the page's condition under the time limit and answers
  // { value } or { threw: true, error }.
  constructor(window, realm, clock, check) {
    this.realm = realm;
    this.clock = clock;
    this.check = check;
    this.waiting = [];
    const fail = (name, why) => { throw realm.error(name, why); };
    const promise = (wait) => new realm.Promise((resolve, reject) => {
      this.waiting.push({ ...wait, resolve, reject });
    });
    window.wait = realm.fn('wait', (ms) => {
      if (typeof ms !== 'number' || !(ms >= 0) || ms === Infinity) fail('TypeError', `wait: ms must be a number of milliseconds from 0, not ${show(ms)}`);
      return promise({ at: clock.elapsed() + ms, condition: null });
    });
    window.until = realm.fn('until', (condition, options) => {
      if (typeof condition !== 'function') fail('TypeError', `until: the condition must be a function, not ${show(condition)}`);
      const given = options === undefined || options === null ? undefined : realm.read.member(options, 'timeout');
      const timeout = given === undefined ? DefaultTimeout : given;
      if (typeof timeout !== 'number' || !(timeout >= 0) || timeout === Infinity) {
        fail('TypeError', `until: the timeout must be a number of milliseconds from 0, not ${show(timeout)}`);
      }
      // The page's frames of this call, for the failure's place.
      const stack = String(new Error().stack).split('\n').slice(1).join('\n');
      return promise({ at: clock.elapsed() + timeout, condition, timeout, stack, last: undefined });
    });
  }

  pending() { return this.waiting.length; }

  // The page's time at which the first wait ends, or null.
  nextEnd() {
    return this.waiting.length === 0 ? null : Math.min(...this.waiting.map((wait) => wait.at));
  }

  // Settles the waits that are over: whether any was.
  settle() {
    const now = this.clock.elapsed();
    let settled = false;
    for (const wait of [...this.waiting]) {
      if (!this.waiting.includes(wait)) continue;
      if (wait.condition === null) {
        if (wait.at <= now) settled = this.end(wait, wait.resolve, undefined);
        continue;
      }
      const { value, threw, error } = this.check(wait.condition);
      if (threw) settled = this.end(wait, wait.reject, error);
      else if (value) settled = this.end(wait, wait.resolve, value);
      else if (wait.at <= now) settled = this.end(wait, wait.reject, this.failure(wait, value));
      else wait.last = value;
    }
    return settled;
  }

  end(wait, how, value) {
    this.waiting.splice(this.waiting.indexOf(wait), 1);
    how(value);
    return true;
  }

  failure(wait, last) {
    const error = this.realm.error('Error', `until: ${sourceOf(wait.condition)} did not hold within ${wait.timeout} ms of the page's time; it last returned ${show(last)}`);
    error.name = 'AssertionError';
    error.stack = `AssertionError: ${error.message}\n${wait.stack}`;
    return error;
  }

  // The run ends: no wait still open settles, so no page code runs after.
  abandon() { this.waiting = []; }
}

module.exports = { Waits };
