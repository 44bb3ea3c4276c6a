'use strict';
// The page host's page side:
//   node host/page-side/main.js [OPTIONS] PAGE.html [DRIVER.js ...] [PAGE.html ...]
//   node host/page-side/main.js [OPTIONS] PAGE.js [more.js ...]
//   node host/page-side/main.js [OPTIONS] FOLDER ...
// (script/page runs it under a Wine run of its own; --help lists the options).
// This process checks the command line and supervises the pages, each run by
// a child process of its own; only the child loads the DOM.
const process = require('process');
const fs = require('fs');
const { parse, unusable, usage, usageLines, Program } = require('./supervisor/options');
const path = require('path');
const { Status } = require('./wire/statuses');

// The program each page runs in, within the walls.
const PageSide = path.join(__dirname, 'run', 'child.js');
// The name of the command that users run, for its usage.
const program = process.env.NPMORVANE_PROGRAM || Program;

function refuse(why) {
  fs.writeSync(2, `${program}: ${why}\n${usageLines(program)}`);
  return Status.NotStarted;
}

async function main() {
  const parsed = parse(process.argv.slice(2));
  if (parsed.refusal) return refuse(parsed.refusal);
  const { options, pages, args } = parsed;
  if (options.help) {
    fs.writeSync(1, usage(program));
    return Status.Passed;
  }
  const why = unusable(options, pages);
  if (why) return refuse(why);
  const { runPages } = require('./supervisor/pages');
  if (options.pluginSide) return runPages({ script: PageSide, args, pages, options });
  // The command line is checked before anything is set up.
  return require('./supervisor/own-run').inOwnRun((pluginSide) =>
    runPages({ script: PageSide, args, pages, options: { ...options, pluginSide } }));
}

main().then((status) => process.exit(status), (error) => {
  fs.writeSync(2, `host: CRASH: the page side stopped on an unexpected error: ${error && error.stack}\n`);
  process.exit(Status.Crashed);
});
