'use strict';
// The two forms of the page side's output, each with the same operations,
// one for each event of a run (output.js): plain lines, or TAP, whose
// results are test points, each failed one with its reason and place as a
// YAML block, and whose every other line of the standard output is a
// comment, line by line, so that no text of the page's can make a line of
// the stream. Problems go to the standard error in both forms.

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

// A result, a test's or one of the run's own checks at its close, is
// { name, failure, place, errors }: `failure` null when it passed, else why
// it failed; `errors`, when there are several, the uncaught errors it lists,
// each { text, place }.
class Reporter {
  // write(fd, text): the run's own writing, synchronous, so that the lines
  // of both sides, which share the streams, stay in order.
  constructor(write) {
    this.write = write;
  }

  host(text) { this.line(`host: ${text}`); }
  console(text) { this.line(text); }
  problem(text) { this.write(2, text.endsWith('\n') ? text : `${text}\n`); }
}

class PlainReporter extends Reporter {
  line(text) { this.write(1, `${text}\n`); }
  name(name) { return oneLine(name, false); }

  result(number, { name, failure, place }) {
    this.line(failure !== null ? `FAILED - ${this.name(name)}: ${oneLine(failure, false)}${place ? ` (${place})` : ''}` : `ok - ${this.name(name)}`);
  }

  // The run's own checks are told by the host's lines (its FAILED line, a
  // TIME LIMIT); only the count is printed here.
  close(number, checks, count) {
    if (count) this.line(count);
  }
}

class TapReporter extends Reporter {
  line(text) { this.write(1, String(text).split(/\r\n|[\r\n]/).map((part) => `# ${part}\n`).join('')); }
  name(name) { return oneLine(name, true); }

  result(number, { name, failure, place, errors }) {
    let point = `${failure === null ? 'ok' : 'not ok'} ${number} - ${this.name(name)}\n`;
    if (failure !== null) {
      point += `  ---\n  message: ${quoted(failure || 'failed')}\n`;
      if (place) point += `  at: ${quoted(place)}\n`;
      if (errors) {
        point += `  errors:\n${errors.map(({ text, place: at }) =>
          `    - message: ${quoted(text)}\n${at ? `      at: ${quoted(at)}\n` : ''}`).join('')}`;
      }
      point += '  ...\n';
    }
    this.write(1, point);
  }

  // The run's checks as the test points after the `number` of its tests,
  // then the plan, which a TAP stream always ends in, and the count.
  close(number, checks, count) {
    checks.forEach((check, i) => this.result(number + i + 1, check));
    this.write(1, `1..${number + checks.length}\n`);
    if (count) this.line(count);
  }
}

module.exports = { PlainReporter, TapReporter, oneLine, quoted };
