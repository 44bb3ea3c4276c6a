'use strict';
// The page side's supervisor, which runs none of the page's code. For each
// page it starts the plug-in side, then the page side that runs the page,
// within the walls of sandbox.js, and hands it the plug-in side's FIFOs. It
// is also the last resort of the time limit: page code that jsdom itself
// starts (a load listener, say) runs under no time-out of the host's, and a
// thread stuck in it cannot be stopped from inside: so the supervisor ends
// the page side a little after the limit, names what it last told it was
// running, and closes a TAP stream from the state it reported. The outputs
// of both sides are passed on as they come, of any size. A page's status is
// its page side's, or 3 when its plug-in side ended with 3.
const process = require('process');
const { Buffer } = require('buffer');
const { spawn } = require('child_process');
const fs = require('fs');
const { PluginSide, NoPluginSide, commandFor } = require('./plugin-side');
const { StateFd, PageSideEnds, SideMark, StartAllowance } = require('../wire/handover');
const { Status } = require('../wire/statuses');
const { startImage } = require('./start-image');
const { SharedOutput } = require('./shared-output');
const { pageSideCommand, pageSideEnvironment } = require('../walls/sandbox');

const Grace = 3;
// How long the plug-in side may outlive its page's run (its own watchdog).
const LeftBehind = 6;

function quoted(text) {
  return `'${String(text).replace(/'/g, "''").replace(/[\r\n]/g, ' ')}'`;
}

// The run's state from its JSON lines, each of which tells what changed;
// onChange(told) hears of each, with what that line told.
class RunState {
  constructor(onChange) { this.partial = ''; this.state = {}; this.onChange = onChange; }

  add(chunk) {
    const lines = (this.partial + chunk).split('\n');
    this.partial = lines.pop();
    for (const line of lines) {
      if (!line) continue;
      let told;
      try {
        told = JSON.parse(line);
      } catch {
        continue;
      }
      if (told === null || typeof told !== 'object') continue;
      Object.assign(this.state, told);
      this.onChange(told);
    }
  }
}

// Runs one page: its plug-in side, and `script` with `args` as its page
// side; resolves to the page's status. The outputs of both go to
// `sink.out(fd, chunk)` when a sink is given, through one stream each so that
// their lines keep their order, else straight to this process's own.
async function supervise(script, args, options, sink = null) {
  const write = sink ? (fd, text) => sink.out(fd, Buffer.from(text)) : (fd, text) => fs.writeSync(fd, text);
  if (options.tap) write(1, 'TAP version 13\n');
  const outputsFor = (folder) => (sink ? [1, 2].map((fd) => new SharedOutput(folder, fd)) : null);
  const side = options.noPlugin ? new NoPluginSide(outputsFor) : new PluginSide(commandFor(options), outputsFor);
  const stdio = ['inherit', 'inherit', 'inherit', 'pipe'];
  if (side.outputs) [stdio[1], stdio[2]] = side.outputs.map((output) => output.writer);
  stdio[PageSideEnds.to] = side.to;
  stdio[PageSideEnds.from] = side.from;
  const note = (text) => write(2, `${text}\n`);
  const [program, programArgs] = pageSideCommand(script, args, options, side, note, startImage(note));
  const child = spawn(program, programArgs, {
    stdio,
    env: pageSideEnvironment({ [SideMark]: side.description }),
  });
  side.closeOwnEnds();
  // The plug-in side starts once the Wine run is ready, while the page side
  // loads; a page side that ends before that leaves it unstarted.
  const started = side.start(() => child.exitCode === null && child.signalCode === null);
  const drained = side.outputs ? Promise.all(side.outputs.map((output) => output.pump((chunk) => sink.out(output.fd, chunk))))
    : Promise.resolve();
  // The limit is this process's own: the page's time runs from the page
  // side's first report, which comes before any page code runs (a start
  // slowed by a loaded machine does not count against the page); until
  // then, from the start, with its allowance. A deadline the page side
  // tells may bring the end nearer, never put it off: a page that got out
  // of its realm can write any line there.
  let stuck = false;
  let timer = null;
  let end = Infinity;
  let begun = false;
  const arm = (at) => {
    if (!(at < end)) return;
    end = at;
    clearTimeout(timer);
    timer = setTimeout(() => { stuck = true; child.kill('SIGKILL'); }, Math.max(0, at - Date.now()));
  };
  const state = new RunState((told) => {
    if (!begun) {
      begun = true;
      arm(Date.now() + (options.timeout + Grace) * 1000);
    }
    if (typeof told.deadline === 'number') arm(told.deadline + Grace * 1000);
  });
  child.stdio[StateFd].setEncoding('utf8');
  child.stdio[StateFd].on('data', (chunk) => state.add(chunk));
  arm(Date.now() + (Math.max(options.timeout, StartAllowance) + options.timeout + Grace) * 1000);
  const code = await new Promise((resolve) => child.on('close', (status) => resolve(status)));
  clearTimeout(timer);
  await started;
  const sideStatus = await side.ended(LeftBehind);
  await drained;
  if (stuck) {
    const last = state.state;
    const why = `the run took longer than ${options.timeout} s (--timeout) and is stuck in the page's code`;
    write(2, `host: TIME LIMIT: ${why}${last.place ? `; it was running ${last.place}` : ''}\n`);
    if (last.tap && !last.closed) {
      let number = (last.passed || 0) + (last.failed || 0);
      const failed = (name) => write(1, `not ok ${++number} - ${name}\n  ---\n  message: ${quoted(why)}\n  ...\n`);
      if (last.running !== null && last.running !== undefined) failed(last.running);
      failed('the run ended within its time limit');
      write(1, `1..${number}\n`);
    }
    return Status.Crashed;
  }
  // A page side ended by a signal (bwrap tells one as 128 and its number).
  if (sideStatus === Status.Crashed || code === null || code > 128) return Status.Crashed;
  return code;
}

module.exports = { supervise };
