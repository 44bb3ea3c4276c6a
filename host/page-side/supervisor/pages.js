'use strict';
// The pages of one run: each in a page side and a plug-in side process of
// its own (a supervised child of this process, see supervisor.js), up to
// `jobs` at once. Their outputs are printed whole, page by page in the order
// given: the first unfinished page's as it comes, each later one's held in a
// file of its own until its turn. With TAP the run is one stream with a
// subtest per page. The run's status is the worst page's.
const process = require('process');
const { Buffer } = require('buffer');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { StringDecoder } = require('string_decoder');
const supervisor = require('./supervisor');
const { filesOf } = require('./options');

const Statuses = ['passed', 'failed', 'not started (a usage error or no plug-in)', 'crashed or stopped at the time limit'];

// Writes all of `data` to `fd`, which may be a non-blocking pipe.
function writeAll(fd, data) {
  let done = 0;
  while (done < data.length) {
    try {
      done += fs.writeSync(fd, data, done, data.length - done);
    } catch (error) {
      if (error.code !== 'EAGAIN') throw error;
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 1);
    }
  }
}

function quoted(text) {
  return `'${String(text).replace(/'/g, "''")}'`;
}

// One page's output: held in a spool file while an earlier page is being
// printed, passed on as it comes once it is the page being printed.
class PageOutput {
  constructor(print) {
    this.print = print;
    this.live = false;
    this.spool = null;
    this.spoolPath = null;
  }

  out(fd, chunk) {
    if (this.live) {
      this.print(fd, chunk);
      return;
    }
    if (this.spool === null) {
      this.spoolPath = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'npmorvane-page.')), 'output');
      this.spool = fs.openSync(this.spoolPath, 'w+');
    }
    const header = Buffer.alloc(5);
    header.writeUInt8(fd, 0);
    header.writeUInt32LE(chunk.length, 1);
    writeAll(this.spool, Buffer.concat([header, chunk]));
  }

  // Its turn: what it held, then what comes.
  goLive() {
    if (this.spool !== null) {
      const header = Buffer.alloc(5);
      let at = 0;
      while (fs.readSync(this.spool, header, 0, 5, at) === 5) {
        const chunk = Buffer.alloc(header.readUInt32LE(1));
        fs.readSync(this.spool, chunk, 0, chunk.length, at + 5);
        this.print(header.readUInt8(0), chunk);
        at += 5 + chunk.length;
      }
      fs.closeSync(this.spool);
      fs.rmSync(path.dirname(this.spoolPath), { recursive: true, force: true });
      this.spool = null;
    }
    this.live = true;
  }
}

// A page's TAP stream as a subtest: its lines indented, without its version
// line.
class Subtest {
  constructor() {
    this.decoder = new StringDecoder('utf8');
    this.lineStart = true;
    this.first = '';
    this.firstDone = false;
  }

  lines(chunk) {
    let text = this.decoder.write(chunk);
    if (!this.firstDone) {
      const end = text.indexOf('\n');
      if (end < 0) { this.first += text; return ''; }
      const first = this.first + text.slice(0, end + 1);
      this.firstDone = true;
      text = (first === 'TAP version 13\n' ? '' : first) + text.slice(end + 1);
    }
    let shown = '';
    for (const piece of text.split(/(?<=\n)/)) {
      if (piece === '') continue;
      shown += (this.lineStart ? '    ' : '') + piece;
      this.lineStart = piece.endsWith('\n');
    }
    return shown;
  }

  // What is left of an unfinished last line.
  end() {
    const rest = this.firstDone ? this.decoder.end() : this.first + this.decoder.end();
    const shown = rest ? `${this.lineStart ? '    ' : ''}${rest}\n` : (this.lineStart ? '' : '\n');
    this.lineStart = true;
    return shown;
  }
}

// Runs the pages; resolves to the worst status.
async function runPages({ script, args, pages, options }) {
  if (pages.length === 1) return supervisor.supervise(script, [...args, ...filesOf(pages[0])], { ...options, ...pages[0] });
  const tap = options.tap;
  const out = (text) => writeAll(1, Buffer.from(text));
  const names = pages.map((page) => filesOf(page).join(' '));
  const results = new Array(pages.length).fill(null);
  const outputs = pages.map((page, index) => {
    const subtest = new Subtest();
    return {
      subtest,
      output: new PageOutput((fd, chunk) => {
        if (tap && fd === 1) out(subtest.lines(chunk)); else writeAll(fd, chunk);
      }),
      index,
    };
  });
  if (tap) out('TAP version 13\n');

  let printing = 0;
  const begin = (index) => {
    out(tap ? `# Subtest: ${names[index]}\n` : `host: page ${index + 1} of ${pages.length}: ${names[index]}\n`);
    outputs[index].output.goLive();
  };
  const close = (index) => {
    const status = results[index];
    if (!tap) return;
    out(outputs[index].subtest.end());
    out(status === 0 ? `ok ${index + 1} - ${names[index]}\n`
      : `not ok ${index + 1} - ${names[index]}\n  ---\n  message: ${quoted(`status ${status}: ${Statuses[status] || 'ended'}`)}\n  ...\n`);
  };
  // Prints every page whose turn has come and whose run has ended.
  const advance = () => {
    while (printing < pages.length && results[printing] !== null) {
      close(printing);
      printing++;
      if (printing < pages.length) begin(printing);
    }
  };

  begin(0);
  let next = 0;
  const worker = async () => {
    while (next < pages.length) {
      const index = next++;
      results[index] = await supervisor.supervise(script, [...args, ...filesOf(pages[index])], { ...options, ...pages[index] },
        outputs[index].output);
      advance();
    }
  };
  await Promise.all(Array.from({ length: Math.min(options.jobs, pages.length) }, worker));

  const failing = pages.map((page, index) => index).filter((index) => results[index] !== 0);
  const summary = `${pages.length} pages: ${pages.length - failing.length} passed, ${failing.length} did not${
    failing.length ? `: ${failing.map((index) => `${names[index]} (status ${results[index]})`).join(', ')}` : ''}`;
  out(tap ? `1..${pages.length}\n# ${summary}\n` : `host: ${summary}\n`);
  return Math.max(...results);
}

module.exports = { runPages };
