'use strict';
// The walls around the page side, which runs the page's code, beyond the
// host's own checks (the page's realm, the address policy):
// - where the machine lets a user make namespaces (Linux user namespaces, as
//   on Debian 12), it runs in a network namespace of its own, whose only
//   interface is a loopback that is down, so that it reaches no network;
// - where Node.js has its permission model, it reads only the host's own
//   code, its libraries and what the page may load, writes only its FIFOs,
//   and starts no program and no thread;
// - its environment holds none of the user's variables but a few it needs.
// Where a wall cannot be had, the run says so once and goes on.
const process = require('process');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { startImage } = require('./start-image');

const Unshare = ['unshare', '--net', '--map-current-user', '--'];
const PageSide = __dirname;
const Messages = path.join(__dirname, '..', 'protocol', 'Messages.def');
const Libraries = path.join(__dirname, '..', '..', 'node_modules');

// Asked once for all the pages of a run.
let namespaces;
function namespacesAllowed() {
  if (namespaces === undefined) namespaces = spawnSync(Unshare[0], [...Unshare.slice(1), 'true'], { stdio: 'ignore' }).status === 0;
  return namespaces;
}

// Each wall the machine cannot give is named once in a run, not once a page.
const noted = new Set();
function noteOnce(note, text) {
  if (noted.has(text)) return;
  noted.add(text);
  note(text);
}

function real(file) {
  try {
    return fs.realpathSync(file);
  } catch {
    return path.resolve(file);
  }
}

// What the page side may read: the host's code and libraries, the files it
// was given, and the folder the page's addresses are served from.
function readable(options, side) {
  const given = [options.page, ...options.drivers, ...options.scripts].filter(Boolean).map(real);
  const first = options.page || options.scripts[0];
  const served = options.root ? real(options.root) : path.dirname(real(first));
  return outermost([PageSide, Messages, Libraries, served, ...given, side.folder]);
}

// The paths without those inside another of them: Node.js 20 loses the grant
// of a folder when a path inside it is granted too.
function outermost(paths) {
  const inside = (file, folder) => file !== folder && file.startsWith(folder.endsWith(path.sep) ? folder : folder + path.sep);
  const unique = [...new Set(paths)];
  return unique.filter((file) => !unique.some((other) => inside(file, other)));
}

function permissionFlags(options, side, note, image) {
  const flags = process.allowedNodeEnvironmentFlags;
  if (!flags.has('--experimental-permission')) {
    noteOnce(note, `host: the page side runs without Node.js's permission model (Node.js ${process.version} has none); `
      + 'it may read what the user may');
    return [];
  }
  // Started from its image, Node.js 20 ignores --disable-warning.
  const quiet = flags.has('--disable-warning') && !image ? ['--disable-warning=ExperimentalWarning'] : ['--no-warnings'];
  return ['--experimental-permission', ...quiet, ...readable(options, side).map((file) => `--allow-fs-read=${file}`),
    `--allow-fs-write=${side.folder}`];
}

// The command that runs the page side's `script args` within its walls;
// `note(text)` hears of each wall it cannot have.
function pageSideCommand(script, args, options, side, note) {
  const image = startImage(note);
  const node = [process.execPath, ...permissionFlags(options, side, note, image),
    ...(image ? ['--snapshot-blob', image] : []), script, ...args];
  if (namespacesAllowed()) return [Unshare[0], [...Unshare.slice(1), ...node]];
  noteOnce(note, 'host: the page side runs without a network namespace of its own (this machine does not let unshare --net make one); '
    + 'the host still serves it no address outside its folder');
  return [node[0], node.slice(1)];
}

// The page side's environment: none of the user's variables, which may hold
// secrets of the build machine's, but those it needs (the program path, the
// locale, the time zone) and `own`.
const Passed = ['PATH', 'LANG', 'LC_ALL', 'LC_CTYPE', 'TZ'];
// The tests of the walls beyond the page's realm assume that a page got out
// of it: with this set to 1, the page side hands the page its own `process`
// and `require`, and what still holds is what those tests check.
const EscapedMark = 'NPMORVANE_TEST_ESCAPED';

function escapedForTest() {
  return process.env[EscapedMark] === '1';
}

function pageSideEnvironment(own) {
  const env = {};
  for (const name of [...Passed, EscapedMark]) if (process.env[name] !== undefined) env[name] = process.env[name];
  return { ...env, ...own };
}

module.exports = { pageSideCommand, pageSideEnvironment, escapedForTest };
