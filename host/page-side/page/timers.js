'use strict';
// The page's timers on a clock of the host's own, which stands still while
// the page runs and leaps to the next timer due, so that a page that waits
// a minute takes no minute. The page's Date and performance.now() read that
// clock, which starts at the real time, so that a page that measures the
// time between its timers sees the time they waited. A turn of the page's
// code that runs long (a loop that waits for Date to move) sees the real time
// pass from then on, and the page's Date keeps that time when it ends (its
// timers run that much later by Date, as in a browser); a turn of usual
// length sees its clock stand still, so that what a page reads of its time
// does not depend on the machine's speed.
const fs = require('fs');
const path = require('path');
const FakeTimers = require('@sinonjs/fake-timers');

const DateFile = path.join(__dirname, 'in-page', 'clock.js');
const DateSource = fs.readFileSync(DateFile, 'utf8');
// Real milliseconds after which a turn of the page's code runs long.
const LongTurn = 100;

class PageClock {
  constructor(window, realm) {
    this.clock = FakeTimers.withGlobal(window).createClock(Date.now(), Number.MAX_SAFE_INTEGER);
    this.start = this.clock.now;
    this.nesting = 0;
    this.turns = 0;
    this.turnStart = Date.now();
    // The real time of the long turns so far.
    this.drift = 0;
    this.cover(window, realm);
  }

  // The page's Date, performance.now() and timer functions in one of its
  // windows: its own, or a frame's, whose timers run on the same clock, in
  // turn with the page's. All of them are of that window's realm.
  cover(window, realm) {
    const now = realm.fn('now', () => this.now());
    Object.defineProperty(window, 'Date', {
      value: realm.evaluate(DateSource, DateFile)(window.Date, now), writable: true, enumerable: false, configurable: true,
    });
    const performance = window.performance;
    const origin = performance.now();
    const from = this.now();
    Object.defineProperty(performance, 'now', {
      value: realm.fn('now', () => origin + (this.now() - from)), writable: true, enumerable: true, configurable: true,
    });
    const fake = this.clock;
    const timers = {
      setTimeout: this.asBrowsersDo(window, realm, fake.setTimeout, false),
      setInterval: this.asBrowsersDo(window, realm, fake.setInterval, true),
      requestAnimationFrame: (callback) => {
        // fake-timers would run a text in Node's realm.
        if (typeof callback !== 'function') {
          throw realm.error('TypeError', "Failed to execute 'requestAnimationFrame' on 'Window': The callback provided as parameter 1 is not a function.");
        }
        return fake.requestAnimationFrame(this.whileOpen(window, {}, callback));
      },
      clearTimeout: (handle) => this.clear(realm, handle, ['Timeout', 'Interval']),
      clearInterval: (handle) => this.clear(realm, handle, ['Timeout', 'Interval']),
      cancelAnimationFrame: (handle) => this.clear(realm, handle, ['AnimationFrame']),
    };
    for (const name of Object.keys(timers)) window[name] = realm.fn(name, timers[name]);
  }

  // As browsers set timers: the delay, and a text instead of a function,
  // converted when the timer is set; the text runs as a script of the page,
  // and once timers nest more than five deep each waits at least 4 ms.
  // An interval nests one level deeper each time it runs, so that one of
  // less than 4 ms waits 4 ms from its fifth run on.
  asBrowsersDo(window, realm, fake, repeats) {
    const clock = this;
    return function (handler, delay, ...args) {
      const level = clock.nesting + 1;
      let ms = Math.max(0, realm.number(delay) || 0);
      if (level > 5 && ms < 4) ms = 4;
      const source = typeof handler === 'function' ? null : realm.string(handler);
      const run = source === null ? handler : () => window.eval(source);
      // fake-timers puts a 0 ms timer set by a running timer 1 ms later;
      // a browser runs it at the same time, after those already due.
      const duringTick = clock.clock.duringTick;
      clock.clock.duringTick = false;
      const timer = { level };
      try {
        timer.id = fake(clock.nested(timer, clock.whileOpen(window, timer, run), repeats), ms, ...args);
        return timer.id;
      } finally {
        clock.clock.duringTick = duringTick;
      }
    };
  }

  // The timer's callback while its window is open: a closed window's (a
  // removed frame's) timers no longer run, as jsdom's own do not, and an
  // interval of it is cleared.
  whileOpen(window, timer, run) {
    const clock = this;
    return function (...given) {
      if (window._document) return run.apply(this, given);
      if (clock.clock.timers) delete clock.clock.timers[timer.id];
      return undefined;
    };
  }

  // As browsers clear a timer: the id converted as a number, and one of no
  // timer of these kinds passed over (fake-timers would throw, or warn on
  // the host's console).
  clear(realm, handle, kinds) {
    const id = realm.number(handle);
    const timer = this.clock.timers && this.clock.timers[id];
    if (timer && kinds.includes(timer.type)) delete this.clock.timers[id];
  }

  // The timer's callback, which runs at its nesting level.
  nested(timer, run, repeats) {
    const clock = this;
    return function (...given) {
      const outer = clock.nesting;
      clock.nesting = timer.level;
      if (repeats && ++timer.level > 5) {
        const set = clock.clock.timers && clock.clock.timers[timer.id];
        if (set && set.interval < 4) set.interval = 4;
      }
      try {
        return run.apply(this, given);
      } finally {
        clock.nesting = outer;
      }
    };
  }

  // The page's time as its code reads it, in ms since 1970.
  now() {
    const ran = Date.now() - this.turnStart;
    return this.clock.now + this.drift + (ran >= LongTurn ? ran : 0);
  }

  // The host runs a turn of the page's code, and ends it: a long one moves
  // the page's clock on by the real time it took.
  beginTurn() {
    if (this.turns++ === 0) this.turnStart = Date.now();
  }

  endTurn() {
    if (--this.turns > 0) return;
    const ran = Date.now() - this.turnStart;
    if (ran >= LongTurn) this.drift += ran;
    this.turnStart = Date.now();
  }

  pending() { return this.clock.countTimers(); }

  // The page's clock in ms since the page began.
  elapsed() { return this.clock.now - this.start; }

  // When the next timer is due on the page's clock, or null.
  nextDue() {
    const timer = this.clock.timers && Object.values(this.clock.timers).sort((a, b) => a.callAt - b.callAt)[0];
    return timer ? timer.callAt - this.start : null;
  }

  // Lets `ms` of the page's time pass with no timer due in it.
  advance(ms) {
    if (ms > 0) this.clock.tick(ms);
  }

  // Runs the next timer due; its error, if it threw.
  runNext() {
    try {
      this.clock.next();
      return null;
    } catch (error) {
      return error;
    }
  }
}

module.exports = { PageClock };
