'use strict';
// The page host's page side:
//   node host/page-side/main.js [OPTIONS] PAGE.html [DRIVER.js ...]
//   node host/page-side/main.js [OPTIONS] PAGE.js [more.js ...]
// (script/page runs it under a Wine run of its own; --help lists the options).
const fs = require('fs');
const { parse, usage, UsageLine } = require('./options');
const { Run, Status } = require('./run');
const supervisor = require('./supervisor');
const { lockNodeRealm } = require('./lockdown');

async function main() {
  const parsed = parse(process.argv.slice(2));
  if (parsed.refusal) {
    fs.writeSync(2, `npmorvane-host: ${parsed.refusal}\n${UsageLine}`);
    return Status.NotStarted;
  }
  if (parsed.options.help) {
    fs.writeSync(1, usage());
    return Status.Passed;
  }
  const options = parsed.options;
  for (const file of [options.page, ...options.drivers, ...options.scripts].filter(Boolean)) {
    try {
      fs.accessSync(file, fs.constants.R_OK);
    } catch {
      fs.writeSync(2, `npmorvane-host: cannot read the page file ${file}\n${UsageLine}`);
      return Status.NotStarted;
    }
  }
  if (!options.pluginSide) {
    fs.writeSync(2, `npmorvane-host: --plugin-side=EXE names the plug-in side (script/page gives it)\n${UsageLine}`);
    return Status.NotStarted;
  }
  if (!supervisor.isChild()) return supervisor.supervise(__filename, process.argv.slice(2), options);
  lockNodeRealm();
  return new Run(options).start();
}

main().then((status) => process.exit(status), (error) => {
  fs.writeSync(2, `host: CRASH: the page side stopped on an unexpected error: ${error && error.stack}\n`);
  process.exit(Status.Crashed);
});
