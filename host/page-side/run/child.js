'use strict';
// The page side: one page's run, in a process of its own that its supervisor
// starts within the walls (walls/sandbox.js) with the page's part of the
// command line. It alone loads jsdom and runs the page's code, so before the
// page's first script it locks Node's realm (walls/lockdown.js).
const process = require('process');
const fs = require('fs');
const { parse } = require('../supervisor/options');
const { loadLibraries } = require('../walls/libraries');
const { lockNodeRealm } = require('../walls/lockdown');
const { Status } = require('../wire/statuses');

loadLibraries();
const { Run } = require('./run');

function main() {
  const { options, pages } = parse(process.argv.slice(2));
  lockNodeRealm();
  return new Run({ ...options, ...pages[0] }).start();
}

main().then((status) => process.exit(status), (error) => {
  fs.writeSync(2, `host: CRASH: the page side stopped on an unexpected error: ${error && error.stack}\n`);
  process.exit(Status.Crashed);
});
