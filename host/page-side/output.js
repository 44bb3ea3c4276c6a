'use strict';
// Everything the page side prints, in order and with LF line ends: the
// host's lines, the page's console lines, the results of its test() cases
// and the closing count. With TAP the results are test points and every
// other line of the standard output is a comment; errors go to the standard
// error in both forms. The supervisor starts the TAP stream, before the
// plug-in side prints anything; a TAP stream always ends in its plan, also when the
// run is stopped at the time limit or by a crash. Written synchronously, so
// that the lines of both sides, which share the streams, stay in order.
const fs = require('fs');
const supervisor = require('./supervisor');

const TimeLimitCheck = 'the run ended within its time limit';
const CrashCheck = 'the run ended without a crash';
const StoppedInTest = 'the run was stopped while it ran';

function quoted(text) {
  return `'${String(text).replace(/'/g, "''").replace(/[\r\n]/g, ' ')}'`;
}

class Output {
  constructor(tap) {
    this.tap = tap;
    this.passed = 0;
    this.failed = 0;
    this.running = null;
    this.closed = false;
    this.stop = null;
  }

  write(fd, text) {
    fs.writeSync(fd, text);
  }

  out(line) {
    this.write(1, `${this.tap ? '# ' : ''}${line}\n`);
  }

  host(text) { this.out(`host: ${text}`); }
  console(text) { this.out(text); }
  problem(text) { this.write(2, text.endsWith('\n') ? text : `${text}\n`); }

  testStarted(name) {
    this.running = name;
    this.report();
  }

  // What the supervisor needs to close the stream of a run stuck for good.
  report(place) {
    if (place !== undefined) this.place = place;
    supervisor.report({ tap: this.tap, passed: this.passed, failed: this.failed, running: this.running,
      closed: this.closed, place: this.place });
  }

  test(name, failure, place) {
    this.running = null;
    if (failure) this.failed++; else this.passed++;
    this.report();
    if (!this.tap) {
      this.out(failure ? `FAILED - ${name}: ${failure}${place ? ` (${place})` : ''}` : `ok - ${name}`);
      return;
    }
    this.point(this.passed + this.failed, !failure, name, failure, place);
  }

  point(number, passed, name, failure, place) {
    let point = `${passed ? 'ok' : 'not ok'} ${number} - ${name}\n`;
    if (failure) {
      point += `  ---\n  message: ${quoted(failure)}\n`;
      if (place) point += `  at: ${quoted(place)}\n`;
      point += '  ...\n';
    }
    this.write(1, point);
  }

  // The run was stopped at the time limit for `why`, while it ran `place`.
  stoppedAtTimeLimit(why, place) { this.stop = { why, place }; }

  close(nothingUncaught, nothingKept) {
    if (this.running !== null) {
      const stop = this.stop;
      this.test(this.running, stop ? `${StoppedInTest}: ${stop.why}` : StoppedInTest, stop ? stop.place : '');
    }
    this.closed = true;
    this.report();
    const tests = this.passed + this.failed;
    if (this.tap) {
      let number = tests;
      this.point(++number, nothingUncaught, 'no error was left uncaught');
      this.point(++number, nothingKept, 'the plug-in gave back everything it was given');
      if (this.stop) this.point(++number, false, TimeLimitCheck, this.stop.why, this.stop.place);
      this.write(1, `1..${number}\n`);
    }
    if (tests > 0) this.out(`${this.passed} passed, ${this.failed} failed`);
  }

  // A run that ends at once, at a crash or stuck past its time limit: with
  // TAP, the case that was running and the run's check of how it ended as
  // failed test points, then the plan.
  closeAbruptly(crash, why) {
    if (!this.tap || this.closed) return;
    this.closed = true;
    this.report();
    let number = this.passed + this.failed;
    const failed = (name) => this.write(1, `not ok ${++number} - ${name}\n  ---\n  message: ${quoted(why)}\n  ...\n`);
    if (this.running !== null) failed(this.running);
    failed(crash ? CrashCheck : TimeLimitCheck);
    this.write(1, `1..${number}\n`);
  }
}

module.exports = { Output };
