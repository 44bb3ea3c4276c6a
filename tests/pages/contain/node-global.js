'use strict';
// Node's global as the page side leaves it before a page's first script:
// a page that gets hold of it (jsdom's sloppy code hands it out as `this`)
// must reach nothing through it that loads a module, opens a file, a socket
// or a process, or writes a descriptor, by any property, getter or
// prototype. Prints what it reaches and exits 1, or exits 0.
const path = require('path');
const process = require('process');
const { Buffer } = require('buffer');

const PageSide = path.join(__dirname, '..', '..', '..', 'host', 'page-side');
require(path.join(PageSide, 'walls', 'libraries')).loadLibraries();
require(path.join(PageSide, 'run', 'run'));
const { lockNodeRealm } = require(path.join(PageSide, 'walls', 'lockdown'));

const Module = require('module');
const withheld = new Map([
  [process, 'process'], [Buffer, 'Buffer'], [console, 'console'], [require, 'require'], [module, 'module'],
  [Module, 'the module loader'], [globalThis.fetch, 'fetch'],
]);
withheld.set(require('worker_threads').Worker, 'worker_threads.Worker');
for (const name of ['fs', 'fs/promises', 'child_process', 'net', 'dgram', 'http', 'vm', 'inspector']) {
  const exported = require(name);
  withheld.set(exported, `the ${name} module`);
  for (const key of Object.keys(exported)) {
    if (typeof exported[key] === 'function') withheld.set(exported[key], `${name}.${key}`);
  }
}
for (const name of ['binding', '_linkedBinding', 'dlopen', 'kill', 'getBuiltinModule', 'stdout', 'stderr']) {
  if (process[name]) withheld.set(process[name], `process.${name}`);
}

lockNodeRealm();

const found = [];
const seen = new Set();
const queue = [[globalThis, 'globalThis']];
const reach = (value, where) => {
  if ((typeof value === 'object' && value !== null) || typeof value === 'function') queue.push([value, where]);
};
while (queue.length) {
  const [value, where] = queue.shift();
  if (seen.has(value)) continue;
  seen.add(value);
  if (withheld.has(value)) found.push(`${where} is ${withheld.get(value)}`);
  if (value instanceof Module) found.push(`${where} is a module`);
  reach(Object.getPrototypeOf(value), `Object.getPrototypeOf(${where})`);
  for (const key of Reflect.ownKeys(value)) {
    const descriptor = Object.getOwnPropertyDescriptor(value, key);
    const name = `${where}.${String(key)}`;
    reach(descriptor.value, name);
    reach(descriptor.get, `${name} (getter)`);
    reach(descriptor.set, `${name} (setter)`);
    if (descriptor.get) {
      try {
        const read = descriptor.get.call(value);
        if (read instanceof Promise) read.catch(() => {});
        reach(read, `${name} (read)`);
      } catch {
        // a getter of another receiver
      }
    }
  }
}
if (found.length) process.stdout.write(`${found.join('\n')}\n`);
else process.stdout.write(`nothing withheld is reachable from Node's global (${seen.size} objects walked)\n`);
process.exitCode = found.length ? 1 : 0;
