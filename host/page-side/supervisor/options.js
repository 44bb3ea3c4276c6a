'use strict';
// The page host's command line: a table of options, read by Node's
// util.parseArgs (so `--url URL` and `--url=URL` both work), from which the
// usage text comes; and the pages of a run, each with its files.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { parseArgs } = require('util');

const Program = 'npmorvane-host';
// script/page gives the page host the plug-in side itself, and its name.
const ScriptPage = 'script/page';

// [name, value, help, check(value, options) -> refusal or ''], in the usage's order.
const table = [
  ['numbers', 'double', 'pass every number to the plug-in as a Double, as some browsers do; by default an integral number that fits 32 bits is an Int32',
    (v, o) => { if (v !== 'double') return '--numbers takes only the value double'; o.numbers = 'double'; return ''; }],
  ['plugins', 'FOLDER', "the plug-ins folder to search instead of the plug-in side's own; with no FOLDER (--plugins=) only the plug-ins registered under Software\\MozillaPlugins count",
    (v, o) => { o.plugins = v; return ''; }],
  ['no-plugin', null, "run the page with no plug-in: navigator.plugins and navigator.mimeTypes are empty and no plug-in side starts, so that the page's branch for a missing plug-in runs",
    (v, o) => { o.noPlugin = true; return ''; }],
  ['timeout', 'SECONDS', 'the time limit of each page (default 30, 1 to 86400)',
    (v, o) => {
      if (!/^[0-9]+$/.test(v) || Number(v) < 1 || Number(v) > 86400) return `--timeout takes a whole number of seconds from 1 to 86400, not '${v}'`;
      o.timeout = Number(v);
      return '';
    }],
  ['page-time', 'SECONDS', "how far the page's clock goes: a run whose page still has timers set ends normally when its clock reaches this (default 60, 1 to 86400)",
    (v, o) => {
      if (!/^[0-9]+$/.test(v) || Number(v) < 1 || Number(v) > 86400) return `--page-time takes a whole number of seconds from 1 to 86400, not '${v}'`;
      o.pageTime = Number(v);
      return '';
    }],
  ['url', 'URL', "the document's address (with its query string) while it is read from the page's file",
    (v, o) => { try { o.url = new URL(v).href; return ''; } catch { return `--url takes an absolute address, not '${v}'`; } }],
  ['root', 'DIR', "the folder whose files the page may load, instead of its own folder's; it also serves the page's root-relative and http(s) addresses",
    (v, o) => { if (!v) return '--root takes a folder'; o.root = path.resolve(v); return ''; }],
  ['jobs', 'N', 'how many pages run at once (default: the number of processors, 1 to 256)',
    (v, o) => {
      if (!/^[0-9]+$/.test(v) || Number(v) < 1 || Number(v) > 256) return `--jobs takes a whole number from 1 to 256, not '${v}'`;
      o.jobs = Number(v);
      return '';
    }],
  ['tap', null, 'print the results as TAP (Test Anything Protocol); several pages give one stream with a subtest each', (v, o) => { o.tap = true; return ''; }],
  ['trace', null, 'print every call between the page and the plug-in', (v, o) => { o.trace = true; return ''; }],
  ['log', null, "turn the plug-in's diagnostic log on for the run and print its lines after the run's output", (v, o) => { o.log = true; return ''; }],
  ['plugin-side', 'EXE', 'the plug-in side to start under Wine; without it, the project\'s own, built and in a Wine run of the host\'s own', (v, o) => { o.pluginSide = v; return ''; }],
  ['help', null, 'print this text', (v, o) => { o.help = true; return ''; }],
];

const isHtml = (file) => /\.html?$/i.test(file);

function usageLines(program) {
  return `usage: ${program} [OPTIONS] PAGE.html [DRIVER.js ...] [PAGE.html [DRIVER.js ...] ...]\n`
    + `       ${program} [OPTIONS] PAGE.js [more.js ...]\n`
    + `       ${program} [OPTIONS] FOLDER ...\n`;
}

function usage(program = Program) {
  const shown = table.filter(([name]) => !(program === ScriptPage && name === 'plugin-side'));
  const lines = shown.map(([name, value, help]) => `  --${name}${value ? `=${value}` : ''}\n      ${help}\n`);
  const what = program === ScriptPage
    ? 'Sets the machine up, builds, and runs the pages against the plug-in under Wine\nwith the stand-in component.'
    : 'Runs the pages in a DOM in Node.js with the plug-in in a Win32 program of its own under Wine.';
  return `${usageLines(program)}${what}\n`
    + 'An HTML page (.html or .htm) runs in a real DOM, with the driver files after it\n'
    + 'run in its window after its load event; page scripts run in order as the\n'
    + 'scripts of one page. A FOLDER runs each HTML page in it, in the order of their\n'
    + 'names, each driven by NAME-driver.js beside it when there is one. Each page\n'
    + 'runs in processes of its own; the outputs follow in the order given.\n'
    + 'Every option with a value takes it as --option=VALUE or --option VALUE.\n\n'
    + `${lines.join('')}  -h  the same as --help\n\n`
    + 'Exit status (of the worst page): 0 passed; 1 the page failed or the plug-in\nkept something; 2 a usage error or no plug-in to run; 3 a crash or the time limit.\n';
}

// The pages of the files given: a folder gives its HTML pages; an HTML page
// takes the scripts after it as its drivers; scripts before any HTML page
// are one page of scripts.
function pagesOf(files) {
  const pages = [];
  for (const file of files) {
    let stat = null;
    try { stat = fs.statSync(file); } catch { /* named below as unreadable */ }
    if (stat && stat.isDirectory()) {
      const names = fs.readdirSync(file).filter(isHtml).sort();
      if (names.length === 0) return { refusal: `the folder ${file} has no HTML page` };
      for (const name of names) {
        const driver = path.join(file, `${name.replace(/\.html?$/i, '')}-driver.js`);
        pages.push({ page: path.join(file, name), drivers: fs.existsSync(driver) ? [driver] : [], scripts: [] });
      }
    } else if (isHtml(file)) {
      pages.push({ page: file, drivers: [], scripts: [] });
    } else if (pages.length > 0 && pages[pages.length - 1].page) {
      pages[pages.length - 1].drivers.push(file);
    } else if (pages.length > 0) {
      pages[pages.length - 1].scripts.push(file);
    } else {
      pages.push({ page: null, drivers: [], scripts: [file] });
    }
  }
  return { pages };
}

// { options, pages, args } or { refusal }; `args` are the options again, as
// a page's own run takes them.
function parse(argv) {
  const parsed = { numbers: 'int32', plugins: undefined, noPlugin: false, timeout: 30, pageTime: 60, tap: false, trace: false, log: false, url: null,
    root: null, jobs: os.availableParallelism ? os.availableParallelism() : os.cpus().length, pluginSide: null, help: false };
  const config = {};
  for (const [name, value] of table) config[name] = { type: value === null ? 'boolean' : 'string' };
  config.help.short = 'h';
  const { tokens } = parseArgs({ args: argv, options: config, allowPositionals: true, strict: false, tokens: true });
  const files = [];
  const args = [];
  for (const token of tokens) {
    if (token.kind === 'positional') { files.push(token.value); continue; }
    if (token.kind !== 'option') continue;
    const row = table.find(([name]) => name === token.name && (token.rawName === `--${name}` || token.rawName === '-h'));
    if (!row) return { refusal: `unknown option ${token.rawName}` };
    const [name, value, , check] = row;
    if (value === null && token.value !== undefined) return { refusal: `${token.rawName} takes no value: ${token.rawName}=${token.value}` };
    // A value taken from the next argument is never another option.
    if (value !== null && (token.value === undefined || (!token.inlineValue && token.value.startsWith('-')))) {
      return { refusal: `--${name} takes a value: --${name}=${value} or --${name} ${value}` };
    }
    const refusal = check(token.value === undefined ? '' : token.value, parsed);
    if (refusal) return { refusal };
    if (name !== 'jobs' && name !== 'help') args.push(value === null ? `--${name}` : `--${name}=${token.value}`);
  }
  if (parsed.help) return { options: parsed, pages: [], args };
  if (parsed.noPlugin && parsed.plugins !== undefined) return { refusal: '--no-plugin runs no plug-in: it takes no --plugins' };
  if (files.length === 0) return { refusal: 'no page file given' };
  const { pages, refusal } = pagesOf(files);
  if (refusal) return { refusal };
  return { options: parsed, pages, args };
}

// Why the run cannot start, before anything is set up: a page, driver or
// --root folder that is not there; or ''.
function unusable(options, pages) {
  for (const { page, drivers, scripts } of pages) {
    for (const file of [page, ...drivers, ...scripts].filter(Boolean)) {
      try {
        fs.accessSync(file, fs.constants.R_OK);
        if (fs.statSync(file).isDirectory()) return `cannot read the page file ${file}: it is a folder`;
      } catch {
        return `cannot read the page file ${file}`;
      }
    }
  }
  if (options.root) {
    let folder = false;
    try { folder = fs.statSync(options.root).isDirectory(); } catch { /* not there */ }
    if (!folder) return `--root names no folder: ${options.root}`;
  }
  return '';
}

// The files of one page, as its own run takes them.
const filesOf = ({ page, drivers, scripts }) => (page ? [page, ...drivers] : scripts);

module.exports = { parse, unusable, usage, usageLines, filesOf, Program, ScriptPage };
