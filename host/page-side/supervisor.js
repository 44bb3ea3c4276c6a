'use strict';
// The last resort of the time limit. Page code that jsdom itself starts (a
// load listener, say) runs under no time-out of the host's, and a thread
// stuck in it cannot be stopped from inside: so each page's run is a child
// process of this one, which ends it a little after the limit, names what it
// last told it was running, and closes a TAP stream from the state it
// reported. The child's output is passed on as it comes, of any size.
const { spawn } = require('child_process');
const fs = require('fs');

const Grace = 3;
// How long the plug-in side may outlive its page's run (its own watchdog).
const LeftBehind = 6;
const StateFd = 3;
const ChildMark = 'NPMORVANE_PAGE_PROCESS';

function isChild() {
  return process.env[ChildMark] === '1';
}

// In the child: the run's state, one JSON line each time it changes.
function report(state) {
  if (isChild()) fs.writeSync(StateFd, `${JSON.stringify(state)}\n`);
}

function quoted(text) {
  return `'${String(text).replace(/'/g, "''").replace(/[\r\n]/g, ' ')}'`;
}

// The last whole line of a stream of lines, keeping no more than one line.
class LastLine {
  constructor() { this.partial = ''; this.last = ''; }

  add(chunk) {
    const text = this.partial + chunk;
    const end = text.lastIndexOf('\n');
    if (end < 0) { this.partial = text; return; }
    const start = text.lastIndexOf('\n', end - 1) + 1;
    if (end > start) this.last = text.slice(start, end);
    this.partial = text.slice(end + 1);
  }
}

// Runs `script` with `args` as the child; resolves to its exit status. The
// child's standard output and error go to `sink.out(fd, chunk)` when a sink
// is given, else straight to this process's own.
function supervise(script, args, seconds, sink = null) {
  const child = spawn(process.execPath, [script, ...args], {
    stdio: sink ? ['ignore', 'pipe', 'pipe', 'pipe'] : ['inherit', 'inherit', 'inherit', 'pipe'],
    env: { ...process.env, [ChildMark]: '1' },
  });
  const write = sink ? (fd, text) => sink.out(fd, Buffer.from(text)) : (fd, text) => fs.writeSync(fd, text);
  if (sink) {
    child.stdout.on('data', (chunk) => sink.out(1, chunk));
    child.stderr.on('data', (chunk) => sink.out(2, chunk));
  }
  const state = new LastLine();
  child.stdio[StateFd].setEncoding('utf8');
  child.stdio[StateFd].on('data', (chunk) => state.add(chunk));
  let stuck = false;
  const timer = setTimeout(() => { stuck = true; child.kill('SIGKILL'); }, (seconds + Grace) * 1000);
  // Every stream is read to its end before the status counts, so that
  // nothing the child wrote is lost or comes after what follows it; but a
  // plug-in side left behind by a child that was ended keeps the streams
  // open, and is not waited for past its own limit.
  const streams = [child.stdio[StateFd], ...(sink ? [child.stdout, child.stderr] : [])];
  const drained = Promise.all(streams.map((stream) => new Promise((resolve) => stream.on('close', resolve))));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return exited.then(async (code) => {
    clearTimeout(timer);
    let late;
    const gone = new Promise((resolve) => { late = setTimeout(resolve, LeftBehind * 1000); });
    await Promise.race([drained, gone]);
    clearTimeout(late);
    for (const stream of streams) stream.destroy();
    if (!stuck) return code === null ? 3 : code;
    const last = state.last ? JSON.parse(state.last) : {};
    const why = `the run took longer than ${seconds} s (--timeout) and is stuck in the page's code`;
    write(2, `host: TIME LIMIT: ${why}${last.place ? `; it was running ${last.place}` : ''}\n`);
    if (last.tap && !last.closed) {
      let number = (last.passed || 0) + (last.failed || 0);
      const failed = (name) => write(1, `not ok ${++number} - ${name}\n  ---\n  message: ${quoted(why)}\n  ...\n`);
      if (last.running !== null && last.running !== undefined) failed(last.running);
      failed('the run ended within its time limit');
      write(1, `1..${number}\n`);
    }
    return 3;
  });
}

module.exports = { isChild, report, supervise };
