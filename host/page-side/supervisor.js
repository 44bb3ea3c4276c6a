'use strict';
// The page side's supervisor, which runs none of the page's code. It starts
// the plug-in side, then the page side that runs the page, within the walls
// of sandbox.js, and hands it the plug-in side's FIFOs. It is also the last
// resort of the time limit: page code that jsdom itself starts (a load
// listener, say) runs under no time-out of the host's, and a thread stuck in
// it cannot be stopped from inside: so the supervisor ends the page side a
// little after the limit, names what it last told it was running, and
// closes a TAP stream from the state it reported. The run's status is the
// page side's, or 3 when the plug-in side ended with 3.
const { spawn } = require('child_process');
const fs = require('fs');
const { PluginSide, PageSideEnds, commandFor } = require('./plugin-side');
const { pageSideCommand } = require('./sandbox');

const Grace = 3;
const StateFd = 3;
const ChildMark = 'NPMORVANE_PAGE_PROCESS';
const SideMark = 'NPMORVANE_PLUGIN_SIDE';

function isChild() {
  return process.env[ChildMark] === '1';
}

// In the page side: the plug-in side the supervisor started.
function pluginSide() {
  return process.env[SideMark];
}

// In the child: the run's state, one JSON line each time it changes.
function report(state) {
  if (isChild()) fs.writeSync(StateFd, `${JSON.stringify(state)}\n`);
}

function quoted(text) {
  return `'${String(text).replace(/'/g, "''").replace(/[\r\n]/g, ' ')}'`;
}

function stuck(seconds, lastState) {
  const state = lastState ? JSON.parse(lastState) : {};
  const why = `the run took longer than ${seconds} s (--timeout) and is stuck in the page's code`;
  fs.writeSync(2, `host: TIME LIMIT: ${why}${state.place ? `; it was running ${state.place}` : ''}\n`);
  if (state.tap && !state.closed) {
    let number = (state.passed || 0) + (state.failed || 0);
    const failed = (name) => fs.writeSync(1, `not ok ${++number} - ${name}\n  ---\n  message: ${quoted(why)}\n  ...\n`);
    if (state.running !== null && state.running !== undefined) failed(state.running);
    failed('the run ended within its time limit');
    fs.writeSync(1, `1..${number}\n`);
  }
}

// Runs the run: the plug-in side, and this program again as the page side;
// the run's exit status.
async function supervise(script, args, options) {
  if (options.tap) fs.writeSync(1, 'TAP version 13\n');
  const side = new PluginSide(commandFor(options));
  const stdio = ['inherit', 'inherit', 'inherit', 'pipe'];
  stdio[PageSideEnds.to] = side.to;
  stdio[PageSideEnds.from] = side.from;
  const [program, programArgs] = pageSideCommand(script, args, options, side, (note) => fs.writeSync(2, `${note}\n`));
  const child = spawn(program, programArgs, {
    stdio,
    env: { ...process.env, [ChildMark]: '1', [SideMark]: side.description },
  });
  side.closeOwnEnds();
  let lastState = '';
  let pending = '';
  child.stdio[StateFd].on('data', (chunk) => {
    const lines = (pending + chunk).split('\n');
    pending = lines.pop();
    if (lines.length) lastState = lines[lines.length - 1];
  });
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    child.kill('SIGKILL');
  }, (options.timeout + Grace) * 1000);
  const status = await new Promise((resolve) => child.on('close', (code) => resolve(code)));
  clearTimeout(timer);
  if (timedOut) stuck(options.timeout, lastState);
  const sideStatus = await side.ended(Grace + 5);
  if (timedOut || sideStatus === 3 || status === null) return 3;
  return status;
}

module.exports = { isChild, pluginSide, report, supervise };
