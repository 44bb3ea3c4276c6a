'use strict';
// Everything the page side prints, in order and with LF line ends: the
// host's lines, the page's console lines, the results of its test() cases
// and the closing count. With TAP the results are test points, each failed
// one with its reason and place as a YAML block, and every other line of the
// standard output is a comment, line by line, so that no text of the page's
// can make a line of the stream; errors go to the standard error in both
// forms. The supervisor starts the TAP stream, before the plug-in side
// prints anything; a TAP stream always ends in its plan, also when the run
// is stopped at the time limit or by a crash. Written synchronously, so that
// the lines of both sides, which share the streams, stay in order.
const fs = require('fs');
const side = require('./side');

const TimeLimitCheck = 'the run ended within its time limit';
const CrashCheck = 'the run ended without a crash';
const HostCheck = 'the page host ran without a fault of its own';
const StoppedInTest = 'the run was stopped while it ran';
// Of the errors left uncaught, the TAP block lists this many.
const ListedErrors = 20;

// A YAML single-quoted scalar: one line, every character printable.
function quoted(text) {
  return `'${String(text).replace(/'/g, "''").replace(/\r\n|[\r\n]/g, ' ')
    .replace(/[\u0000-\u0008\u000b-\u001f\u007f]/g, (c) => `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`)}'`;
}

// A test's name as one line: its line breaks and other control characters
// written as escapes; in a TAP description also '#', which would start a
// directive (a failed point marked TODO counts as no failure), and '\'.
function oneLine(name, tap) {
  const escapes = { '\n': '\\n', '\r': '\\r', '\t': '\\t', '#': '\\#', '\\': '\\\\' };
  const special = tap ? /[\u0000-\u001f\u007f#\\]/g : /[\u0000-\u0008\u000a-\u001f\u007f]/g;
  return String(name).replace(special, (c) => escapes[c] || `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`);
}

class Output {
  constructor(tap) {
    this.tap = tap;
    this.passed = 0;
    this.failed = 0;
    this.running = null;
    this.closed = false;
    this.stop = null;
    this.uncaught = [];
    this.kept = '';
    this.hostFault = '';
  }

  write(fd, text) {
    fs.writeSync(fd, text);
  }

  // A line of the standard output; with TAP every line of it a comment.
  out(line) {
    if (!this.tap) {
      this.write(1, `${line}\n`);
      return;
    }
    this.write(1, String(line).split(/\r\n|[\r\n]/).map((part) => `# ${part}\n`).join(''));
  }

  host(text) { this.out(`host: ${text}`); }
  console(text) { this.out(text); }
  problem(text) { this.write(2, text.endsWith('\n') ? text : `${text}\n`); }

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
      running: this.running === null ? null : oneLine(this.running, this.tap), closed: this.closed, place: this.place });
  }

  // A test's result: `failure` is null when it passed, else why it failed.
  test(name, failure, place) {
    this.running = null;
    if (failure !== null) this.failed++; else this.passed++;
    this.report();
    if (!this.tap) {
      this.out(failure !== null ? `FAILED - ${oneLine(name, false)}: ${oneLine(failure, false)}${place ? ` (${place})` : ''}` : `ok - ${oneLine(name, false)}`);
      return;
    }
    this.point(this.passed + this.failed, failure === null, name, failure, place);
  }

  point(number, passed, name, failure, place, more = '') {
    let point = `${passed ? 'ok' : 'not ok'} ${number} - ${oneLine(name, true)}\n`;
    if (!passed) {
      point += `  ---\n  message: ${quoted(failure || 'failed')}\n`;
      if (place) point += `  at: ${quoted(place)}\n`;
      point += `${more}  ...\n`;
    }
    this.write(1, point);
  }

  // The run was stopped at the time limit for `why`, while it ran `place`.
  stoppedAtTimeLimit(why, place) { this.stop = { why, place }; }

  // The case that was running when the run was stopped fails.
  finishRunning() {
    if (this.running === null) return;
    const stop = this.stop;
    this.test(this.running, stop ? `${StoppedInTest}: ${stop.why}` : StoppedInTest, stop ? stop.place : '');
  }

  uncaughtPoint(number, nothingUncaught) {
    const name = 'no error was left uncaught';
    if (nothingUncaught || this.uncaught.length === 0) {
      this.point(number, nothingUncaught, name, 'the run was ended');
      return;
    }
    if (this.uncaught.length === 1) {
      this.point(number, false, name, this.uncaught[0].text, this.uncaught[0].place);
      return;
    }
    const listed = this.uncaught.map(({ text, place }) =>
      `    - message: ${quoted(text)}\n${place ? `      at: ${quoted(place)}\n` : ''}`).join('');
    this.point(number, false, name, `${this.uncaughtCount} errors were left uncaught`, '', `  errors:\n${listed}`);
  }

  close(nothingUncaught, nothingKept) {
    this.finishRunning();
    this.closed = true;
    this.report();
    const tests = this.passed + this.failed;
    if (this.tap) {
      let number = tests;
      this.uncaughtPoint(++number, nothingUncaught);
      this.point(++number, nothingKept, 'the plug-in gave back everything it was given',
        this.kept || 'the plug-in did not give back everything it was given');
      if (this.stop) this.point(++number, false, TimeLimitCheck, this.stop.why, this.stop.place);
      if (this.hostFault) this.point(++number, false, HostCheck, `the page host failed: ${this.hostFault}`);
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
    const failed = (name) => this.point(++number, false, name, why);
    if (this.running !== null) failed(this.running);
    failed(crash ? CrashCheck : TimeLimitCheck);
    this.write(1, `1..${number}\n`);
  }
}

module.exports = { Output, oneLine };
