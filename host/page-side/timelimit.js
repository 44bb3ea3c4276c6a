'use strict';
// The run's time limit for page code that never ends. A watchdog thread
// pauses the page's thread through the inspector once the limit has
// passed, reads the page's script and line where it stopped, and has the
// page's thread end the run from there; the page cannot catch that.
const { Worker } = require('worker_threads');

const StopKey = Symbol.for('npmorvane.page-host.stop');

const watchdog = `
const { Session } = require('inspector');
const { workerData } = require('worker_threads');
setTimeout(() => {
  const session = new Session();
  session.connectToMainThread();
  session.on('Debugger.paused', (message) => {
    const frame = message.params.callFrames.find((f) => f.url && !f.url.startsWith('node:') &&
      !workerData.own.some((folder) => f.url.includes(folder)));
    const place = frame ? { url: frame.url, line: frame.location.lineNumber + 1 } : null;
    session.post('Runtime.evaluate', {
      expression: 'globalThis[Symbol.for("npmorvane.page-host.stop")](' + JSON.stringify(place) + ')',
    });
  });
  session.post('Debugger.enable', () => session.post('Debugger.pause'));
}, workerData.ms);
`;

// stop(place) runs on the page's thread when the limit passes while page
// code runs; place is { url, line } or null.
function start(seconds, own, stop) {
  globalThis[StopKey] = stop;
  const worker = new Worker(watchdog, { eval: true, workerData: { ms: seconds * 1000, own } });
  worker.unref();
  return worker;
}

module.exports = { start };
