'use strict';
// The run's time limit for page code that never ends. Every piece of page
// code the host starts (a script of the page, a driver file, a timer, an
// event of the page's leaving) runs under a vm time-out of what is left of
// the limit, and so do the scripts that jsdom runs while it parses the page;
// a page stopped so is named by its script, which Node can tell, though not
// by the line, which it cannot.
const vm = require('vm');

class TimeLimit {
  // `channel`'s requests that page code stopped here left open are closed
  // (Channel.unwind): the time limit unwinds past every catch.
  constructor(seconds, channel) {
    this.seconds = seconds;
    this.channel = channel;
    this.deadline = Date.now() + seconds * 1000;
    this.guard = vm.createContext({ call: null });
    this.passed = false;
    // The address of the page's script that jsdom runs, while it runs, and
    // after it when the time limit stopped it.
    this.running = null;
  }

  remaining() {
    return Math.max(1, this.deadline - Date.now());
  }

  static isTimeOut(error) {
    return error !== null && typeof error === 'object' && /^Script execution timed out/.test(String(error.message));
  }

  // No further page code runs: the run has ended.
  stopPage() {
    this.passed = true;
  }

  // fn() under what is left of the limit; nothing once it has passed or
  // the run has ended.
  run(fn) {
    if (this.passed) return undefined;
    this.guard.call = fn;
    const depth = this.channel.depth();
    try {
      return vm.runInContext('call()', this.guard, { filename: __filename, timeout: this.remaining() });
    } catch (error) {
      if (TimeLimit.isTimeOut(error)) this.channel.unwind(depth);
      throw error;
    } finally {
      this.guard.call = null;
    }
  }

  // The scripts jsdom runs (it calls vm.runInContext for each) get the same
  // limit.
  coverPageScripts() {
    const runInContext = vm.runInContext;
    const limit = this;
    vm.runInContext = function (code, context, options) {
      if (limit.passed) return undefined;
      const given = typeof options === 'object' && options !== null ? options : { filename: options };
      const outer = limit.running;
      limit.running = given.filename;
      const depth = limit.channel.depth();
      let result;
      try {
        result = runInContext.call(this, code, context, { ...given, timeout: limit.remaining() });
      } catch (error) {
        if (TimeLimit.isTimeOut(error)) limit.channel.unwind(depth);
        throw error;
      }
      limit.running = outer;
      return result;
    };
  }
}

module.exports = { TimeLimit };
