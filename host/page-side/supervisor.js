'use strict';
// The last resort of the time limit. Page code that jsdom itself starts (a
// load listener, say) runs under no time-out of the host's, and a thread
// stuck in it cannot be stopped from inside: so the run is a child process
// of this one, which ends it a little after the limit, names what it last
// told it was running, and closes a TAP stream from the state it reported.
const { spawnSync } = require('child_process');
const fs = require('fs');

const Grace = 3;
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

// Runs this program again as the child; its exit status.
function supervise(script, args, seconds) {
  const result = spawnSync(process.execPath, [script, ...args], {
    stdio: ['inherit', 'inherit', 'inherit', 'pipe'],
    env: { ...process.env, [ChildMark]: '1' },
    timeout: (seconds + Grace) * 1000,
    killSignal: 'SIGKILL',
    maxBuffer: 64 * 1024 * 1024,
  });
  if (result.error === undefined || result.error.code !== 'ETIMEDOUT') return result.status === null ? 3 : result.status;
  const lines = String(result.output[StateFd] || '').trim().split('\n').filter(Boolean);
  const state = lines.length ? JSON.parse(lines[lines.length - 1]) : {};
  const why = `the run took longer than ${seconds} s (--timeout) and is stuck in the page's code`;
  fs.writeSync(2, `host: TIME LIMIT: ${why}${state.place ? `; it was running ${state.place}` : ''}\n`);
  if (state.tap && !state.closed) {
    let number = (state.passed || 0) + (state.failed || 0);
    const failed = (name) => fs.writeSync(1, `not ok ${++number} - ${name}\n  ---\n  message: ${quoted(why)}\n  ...\n`);
    if (state.running !== null && state.running !== undefined) failed(state.running);
    failed('the run ended within its time limit');
    fs.writeSync(1, `1..${number}\n`);
  }
  return 3;
}

module.exports = { isChild, report, supervise };
