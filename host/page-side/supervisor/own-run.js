'use strict';
// A run that was given no plug-in side (script/page's) makes its own, once
// the command line is checked: script/wine-run sets the machine up, builds
// and holds a Wine run of its own for the pages, whose plug-in sides start
// in it. The run's status is the worst of the pages' and the Wine run's.
const process = require('process');
const path = require('path');
const { spawn } = require('child_process');
const { Status } = require('../wire/statuses');

const Root = path.join(__dirname, '..', '..', '..');
const PluginSide = path.join(Root, 'build', 'win32', 'bin', 'npmorvane-plugin.exe');

// { env, end }: the Wine run's environment, and the function that ends the
// run with its status; or { failed }: the status of a set-up or build that
// failed, or of a run that ended before it began.
function holdWineRun() {
  const child = spawn(path.join(Root, 'script', 'wine-run'), [], { stdio: ['pipe', 'inherit', 'inherit', 'pipe'] });
  const ended = new Promise((resolve) => {
    child.on('exit', (code) => resolve(code === null ? Status.Crashed : code));
    child.on('error', (error) => {
      process.stderr.write(`host: cannot start ${child.spawnfile}: ${error.message}\n`);
      resolve(Status.NotStarted);
    });
  });
  const end = () => {
    child.stdin.end();
    return ended;
  };
  return new Promise((resolve) => {
    let text = '';
    child.stdio[3].setEncoding('utf8');
    child.stdio[3].on('data', (data) => {
      text += data;
      if (!text.endsWith('\0\0')) return;
      child.stdio[3].destroy();
      const env = {};
      for (const entry of text.slice(0, -2).split('\0')) {
        const equals = entry.indexOf('=');
        if (equals > 0) env[entry.slice(0, equals)] = entry.slice(equals + 1);
      }
      resolve({ env, end });
    });
    ended.then((status) => resolve({ failed: status || Status.Crashed }));
  });
}

async function inOwnRun(run) {
  const wine = await holdWineRun();
  if (wine.failed !== undefined) return wine.failed;
  Object.assign(process.env, wine.env);
  let status = Status.Crashed;
  try {
    status = await run(PluginSide);
  } finally {
    status = Math.max(status, await wine.end());
  }
  return status;
}

module.exports = { inOwnRun };
