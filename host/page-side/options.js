'use strict';
// The page host's command line: a table of options, from which the usage
// text comes.
const path = require('path');

const options = [
  ['--numbers', 'double', 'pass every number to the plug-in as a Double, as some browsers do; by default an integral number that fits 32 bits is an Int32',
    (v, o) => { if (v !== 'double') return '--numbers takes only the value double'; o.numbers = 'double'; return ''; }],
  ['--plugins', 'FOLDER', "the plug-ins folder to search instead of the plug-in side's own; with no FOLDER (--plugins=) only the plug-ins registered under Software\\MozillaPlugins count",
    (v, o) => { o.plugins = v; return ''; }],
  ['--timeout', 'SECONDS', 'the time limit of the whole run (default 30, 1 to 86400)',
    (v, o) => {
      if (!/^[0-9]+$/.test(v) || Number(v) < 1 || Number(v) > 86400) return `--timeout takes a whole number of seconds from 1 to 86400, not '${v}'`;
      o.timeout = Number(v);
      return '';
    }],
  ['--url', 'URL', "the document's address (with its query string) while it is read from the page's file",
    (v, o) => { try { o.url = new URL(v).href; return ''; } catch { return `--url takes an absolute address, not '${v}'`; } }],
  ['--root', 'DIR', "the folder that serves the page's root-relative and http(s) addresses",
    (v, o) => { if (!v) return '--root takes a folder'; o.root = path.resolve(v); return ''; }],
  ['--tap', null, 'print the results as TAP (Test Anything Protocol)', (v, o) => { o.tap = true; return ''; }],
  ['--trace', null, 'print every call between the page and the plug-in', (v, o) => { o.trace = true; return ''; }],
  ['--log', null, "turn the plug-in's diagnostic log on for the run and print its lines after the run's output", (v, o) => { o.log = true; return ''; }],
  ['--plugin-side', 'EXE', 'the plug-in side to start under Wine (script/page gives it)', (v, o) => { o.pluginSide = v; return ''; }],
  ['--help', null, 'print this text', (v, o) => { o.help = true; return ''; }],
];

const UsageLine = 'usage: npmorvane-host [OPTIONS] PAGE.js [more.js ...]\n       npmorvane-host [OPTIONS] PAGE.html [DRIVER.js ...]\n';

function usage() {
  const lines = options.map(([name, value, help]) => `  ${name}${value ? `=${value}` : ''}\n      ${help}\n`);
  return `${UsageLine}Runs the page in a DOM in Node.js with the plug-in in a Win32 program of its own under Wine.\n\n${lines.join('')}  -h  the same as --help\n\nExit status: 0 passed; 1 the page failed or the plug-in kept something;\n2 a usage error or no plug-in to run; 3 a crash or the time limit.\n`;
}

// { options } or { refusal }.
function parse(argv) {
  const parsed = { numbers: 'int32', plugins: undefined, timeout: 30, tap: false, trace: false, log: false, url: null,
    root: null, pluginSide: null, help: false, page: null, drivers: [], scripts: [] };
  const files = [];
  for (const argument of argv) {
    if (argument === '-h') { parsed.help = true; continue; }
    if (!argument.startsWith('--')) { files.push(argument); continue; }
    const equals = argument.indexOf('=');
    const name = equals < 0 ? argument : argument.slice(0, equals);
    const option = options.find(([known]) => known === name);
    if (!option) return { refusal: `unknown option ${name}` };
    if ((option[1] === null) !== (equals < 0)) {
      return { refusal: option[1] === null ? `${name} takes no value: ${argument}` : `${name} takes a value: ${name}=${option[1]}` };
    }
    const refusal = option[3](equals < 0 ? '' : argument.slice(equals + 1), parsed);
    if (refusal) return { refusal };
  }
  if (parsed.help) return { options: parsed };
  if (files.length === 0) return { refusal: 'no page file given' };
  if (/\.html?$/i.test(files[0])) {
    parsed.page = files[0];
    parsed.drivers = files.slice(1);
    const other = parsed.drivers.find((file) => /\.html?$/i.test(file));
    if (other) return { refusal: `one run is one HTML page: ${parsed.page} and ${other}` };
  } else {
    parsed.scripts = files;
  }
  return { options: parsed };
}

module.exports = { parse, usage, UsageLine };
