'use strict';
// The walls around the page side, which runs the page's code, beyond the
// host's own checks (the page's realm, the address policy):
// - where bubblewrap can make one, it runs in a sandbox of its own: its own
//   network (a loopback of its own and nothing else), processes and IPC, no
//   capability even when the user is root, and a file system of only
//   Node.js, the host's code and libraries and what the page may load,
//   read-only, and its FIFOs' folder, each at the path it has outside;
// - where not, but the machine lets a user make namespaces (Linux user
//   namespaces, as on Debian 12), it runs in a network namespace of its own,
//   whose only interface is a loopback that is down, so that it reaches no
//   network;
// - where Node.js has its permission model, it reads only the host's own
//   code, its libraries and what the page may load, writes only its FIFOs,
//   and starts no program and no thread;
// - its environment holds none of the user's variables but a few it needs.
// Where a wall cannot be had, the run says so once and goes on.
const process = require('process');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const Sandbox = ['bwrap', '--unshare-all', '--die-with-parent', '--new-session', '--cap-drop', 'ALL'];
const Unshare = ['unshare', '--net', '--map-current-user', '--'];
const PageSide = path.join(__dirname, '..');
// The definitions both sides of the page host read.
const Protocol = path.join(PageSide, '..', 'protocol');
const Libraries = path.join(PageSide, '..', '..', 'node_modules');
const LocalTime = '/etc/localtime';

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

// What the page side may read besides its FIFOs: the host's code and
// libraries, the files it was given, and the folder the page's addresses are
// served from.
function readable(options) {
  const given = [options.page, ...options.drivers, ...options.scripts].filter(Boolean).map(real);
  const first = options.page || options.scripts[0];
  const served = options.root ? real(options.root) : path.dirname(real(first));
  return [PageSide, Protocol, Libraries, served, ...given];
}

const inside = (file, folder) => file !== folder && file.startsWith(folder.endsWith(path.sep) ? folder : folder + path.sep);

// The paths without those inside another of them: Node.js 20 loses the grant
// of a folder when a path inside it is granted too, and a sandbox binds the
// outer one whole.
function outermost(paths) {
  const unique = [...new Set(paths)];
  return unique.filter((file) => !unique.some((other) => inside(file, other)));
}

// Node.js's program and the shared libraries it loads, at the paths the
// dynamic loader opens them by; asked once for all the pages of a run.
let nodeFiles;
function nodeAndLibraries() {
  if (nodeFiles === undefined) {
    const listed = spawnSync('ldd', [process.execPath], { encoding: 'utf8' }).stdout || '';
    nodeFiles = [process.execPath, ...[...listed.matchAll(/^\s*(?:\S+ => )?(\/\S+) \(0x/gm)].map((match) => match[1])];
  }
  return nodeFiles;
}

// The machine's time zone, which Node.js names from where the link
// /etc/localtime leads (the zone's file in zoneinfo): that file, and the link
// when it is one.
function timeZone() {
  if (!fs.existsSync(LocalTime)) return { files: [], link: [] };
  const zone = fs.realpathSync(LocalTime);
  return { files: [zone], link: zone === LocalTime ? [] : ['--symlink', zone, LocalTime] };
}

// bwrap's options for `command` in a sandbox that holds Node.js, the time
// zone, `readOnly` and the folder `writable`, each at its own path, and no
// other file of the machine's. The folders the sandbox makes on the way to
// them (and the working folder, which relative paths start from) can be
// passed through but not listed, and they and the rest of its own root are
// read-only. Its /proc is its own, where Node.js reads its memory limits and
// jsdom the machine's processors (navigator.hardwareConcurrency).
function sandboxOptions(readOnly, writable, command) {
  const zone = timeZone();
  const bound = outermost([...nodeAndLibraries(), ...zone.files, ...readOnly]);
  const mounted = [...bound, ...(writable ? [writable] : [])];
  const made = new Set();
  const makes = (folder) => {
    for (let at = folder; ; at = path.dirname(at)) {
      if (!mounted.some((file) => file === at || inside(at, file))) made.add(at);
      if (at === path.dirname(at)) return;
    }
  };
  for (const file of [...mounted, ...(zone.link.length ? [LocalTime] : [])]) makes(path.dirname(file));
  const cwd = process.cwd();
  makes(cwd);
  return [...Sandbox.slice(1), ...bound.flatMap((file) => ['--ro-bind', file, file]),
    ...(writable ? ['--bind', writable, writable] : []), ...zone.link, '--proc', '/proc', '--dir', cwd,
    ...[...made].sort((a, b) => b.length - a.length).flatMap((folder) => ['--chmod', '0111', folder]),
    '--remount-ro', '/', '--', ...command];
}

// Asked once for all the pages of a run: '' when Node.js starts in a
// sandbox, else why it does not.
let sandboxMissing;
function sandboxRefused() {
  if (sandboxMissing === undefined) {
    const tried = spawnSync(Sandbox[0], sandboxOptions([], null, [process.execPath, '--version']),
      { stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8', env: pageSideEnvironment({}) });
    if (tried.error) {
      sandboxMissing = tried.error.code === 'ENOENT' ? 'bwrap is not installed; script/bootstrap installs it' : tried.error.message;
    } else if (tried.status !== 0) {
      const why = (tried.stderr || '').split('\n')[0].replace(/^bwrap: |\.$/g, '');
      sandboxMissing = `bwrap cannot make one on this machine: ${why || `it ended with status ${tried.status}`}`;
    } else {
      sandboxMissing = '';
    }
  }
  return sandboxMissing;
}

function permissionFlags(options, side, note, image) {
  if (escapedForTest()) {
    noteOnce(note, `host: the page side runs without Node.js's permission model (${EscapedMark}=1, a test of the walls beyond it)`);
    return [];
  }
  const flags = process.allowedNodeEnvironmentFlags;
  if (!flags.has('--experimental-permission')) {
    noteOnce(note, `host: the page side runs without Node.js's permission model (Node.js ${process.version} has none); `
      + 'it may read what the user may');
    return [];
  }
  // Started from its image, Node.js 20 ignores --disable-warning.
  const quiet = flags.has('--disable-warning') && !image ? ['--disable-warning=ExperimentalWarning'] : ['--no-warnings'];
  return ['--experimental-permission', ...quiet, ...outermost([...readable(options), side.folder]).map((file) => `--allow-fs-read=${file}`),
    `--allow-fs-write=${side.folder}`];
}

// The command that runs the page side's `script args` within its walls,
// started from its start image `image` (or null); `note(text)` hears of each
// wall it cannot have.
function pageSideCommand(script, args, options, side, note, image) {
  const node = [process.execPath, ...permissionFlags(options, side, note, image),
    ...(image ? ['--snapshot-blob', image] : []), script, ...args];
  const refused = sandboxRefused();
  if (!refused) return [Sandbox[0], sandboxOptions([...readable(options), ...(image ? [image] : [])], side.folder, node)];
  noteOnce(note, `host: the page side runs without its sandbox (${refused}); `
    + 'only Node.js\'s permission model keeps it from the machine\'s files and programs');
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
// and `require`, and runs without Node.js's permission model, so that what
// still holds is the sandbox, which those tests check.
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
