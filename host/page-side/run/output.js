'use strict';
// Everything the page side prints, in order and with LF line ends, as the
// events of a run: a host line, a line of the page's console, a problem, a
// test's result and the closing, with the closing count; each told to the
// run's reporter (reporters.js), plain or TAP. The supervisor starts the TAP
// stream, before the plug-in side prints anything; a TAP stream always ends
// in its plan, also when the run is stopped at the time limit or by a crash.
const fs = require('fs');
const side = require('./side');
const { PlainReporter, TapReporter } = require('./reporters');

const TimeLimitCheck = 'the run ended within its time limit';
const CrashCheck = 'the run ended without a crash';
const HostCheck = 'the page host ran without a fault of its own';
const StoppedInTest = 'the run was stopped while it ran';
// Of the errors left uncaught, the TAP block lists this many.
const ListedErrors = 20;

class Output {
  constructor(tap) {
    this.tap = tap;
    const Form = tap ? TapReporter : PlainReporter;
    this.reporter = new Form((fd, text) => fs.writeSync(fd, text));
    this.passed = 0;
    this.failed = 0;
    this.running = null;
    this.closed = false;
    this.stop = null;
    this.uncaught = [];
    this.kept = '';
    this.hostFault = '';
  }

  host(text) { this.reporter.host(text); }
  console(text) { this.reporter.console(text); }
  problem(text) { this.reporter.problem(text); }

  // An error left uncaught, for the TAP block of the run's own check.
  uncaughtError(text, place) {
    this.uncaughtCount = (this.uncaughtCount || 0) + 1;
    if (this.uncaught.length < ListedErrors) this.uncaught.push({ text, place });
  }

  // What the plug-in did not give back, as the plug-in side told it.
  keptBack(text) { this.kept = text; }

  // A fault of the host's own: the run's status is 3.
  faultOfHost(text) {
    if (!this.hostFault) this.hostFault = text;
    this.problem(`host: the page host failed: ${text}`);
  }

  testStarted(name) {
    this.running = name;
    this.report();
  }

  // What the supervisor needs to close the stream of a run stuck for good.
  report(place) {
    if (place !== undefined) this.place = place;
    side.report({ tap: this.tap, passed: this.passed, failed: this.failed,
      running: this.running === null ? null : this.reporter.name(this.running), closed: this.closed, place: this.place });
  }

  // A test's result: `failure` is null when it passed, else why it failed.
  test(name, failure, place) {
    this.running = null;
    if (failure !== null) this.failed++; else this.passed++;
    this.report();
    this.reporter.result(this.passed + this.failed, { name, failure, place });
  }

  // The run was stopped at the time limit for `why`, while it ran `place`.
  stoppedAtTimeLimit(why, place) { this.stop = { why, place }; }

  // The case that was running when the run was stopped fails.
  finishRunning() {
    if (this.running === null) return;
    const stop = this.stop;
    this.test(this.running, stop ? `${StoppedInTest}: ${stop.why}` : StoppedInTest, stop ? stop.place : '');
  }

  // The run's check of its uncaught errors: a run that was ended may have
  // left some it never reached.
  uncaughtCheck(nothingUncaught) {
    const name = 'no error was left uncaught';
    if (nothingUncaught || this.uncaught.length === 0) return { name, failure: nothingUncaught ? null : 'the run was ended' };
    if (this.uncaught.length === 1) return { name, failure: this.uncaught[0].text, place: this.uncaught[0].place };
    return { name, failure: `${this.uncaughtCount} errors were left uncaught`, errors: this.uncaught };
  }

  close(nothingUncaught, nothingKept) {
    this.finishRunning();
    this.closed = true;
    this.report();
    const tests = this.passed + this.failed;
    const checks = [this.uncaughtCheck(nothingUncaught), { name: 'the plug-in gave back everything it was given',
      failure: nothingKept ? null : this.kept || 'the plug-in did not give back everything it was given' }];
    if (this.stop) checks.push({ name: TimeLimitCheck, failure: this.stop.why, place: this.stop.place });
    if (this.hostFault) checks.push({ name: HostCheck, failure: `the page host failed: ${this.hostFault}` });
    this.reporter.close(tests, checks, tests > 0 ? `${this.passed} passed, ${this.failed} failed` : '');
  }

  // A run that ends at once, at a crash or stuck past its time limit: the
  // case that was running and the run's check of how it ended fail, and no
  // count follows.
  closeAbruptly(crash, why) {
    if (this.closed) return;
    this.closed = true;
    this.report();
    const checks = this.running === null ? [] : [{ name: this.running, failure: why }];
    checks.push({ name: crash ? CrashCheck : TimeLimitCheck, failure: why });
    this.reporter.close(this.passed + this.failed, checks, '');
  }
}

module.exports = { Output };
