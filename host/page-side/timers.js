'use strict';
// The page's timers on a clock of the host's own, which stands still while
// the page runs and leaps to the next timer due, so that a page that waits
// a minute takes no minute. Date keeps the real time.
const FakeTimers = require('@sinonjs/fake-timers');

class PageClock {
  constructor(window) {
    this.clock = FakeTimers.withGlobal(window).install({
      toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'requestAnimationFrame',
        'cancelAnimationFrame'],
      loopLimit: Number.MAX_SAFE_INTEGER,
    });
    this.start = this.clock.now;
  }

  pending() { return this.clock.countTimers(); }

  // The page's clock in ms since the page began.
  elapsed() { return this.clock.now - this.start; }

  // When the next timer is due on the page's clock, or null.
  nextDue() {
    const timer = this.clock.timers && Object.values(this.clock.timers).sort((a, b) => a.callAt - b.callAt)[0];
    return timer ? timer.callAt - this.start : null;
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
