'use strict';
// The page side's start image: a Node.js snapshot of its libraries loaded
// (start-image-entry.js), with which each page side starts in a third of the
// time, since loading jsdom is most of a page side's start. It is made once
// for each Node.js and set of installed libraries, in the build folder, by
// the first run that needs it; a run that finds another making it, or that
// cannot make it, starts its page sides without it.
const process = require('process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const Root = path.join(__dirname, '..', '..', '..');
const Entry = path.join(__dirname, 'start-image-entry.js');
const Libraries = path.join(__dirname, '..', 'walls', 'libraries.js');
const Folder = path.join(Root, 'build', 'page-side');
// A maker that has not finished in this time has died.
const StaleMs = 120000;

function key() {
  const hash = crypto.createHash('sha256');
  const node = fs.statSync(process.execPath);
  hash.update(`${process.version} ${process.arch} ${process.execPath} ${node.size} ${node.mtimeMs}\n`);
  hash.update(fs.readFileSync(Entry));
  hash.update(fs.readFileSync(Libraries));
  for (const lock of [path.join(Root, 'node_modules', '.package-lock.json'), path.join(Root, 'package-lock.json')]) {
    try {
      hash.update(fs.readFileSync(lock));
    } catch {
      // An installation without that file is told by the other.
    }
  }
  return hash.digest('hex').slice(0, 16);
}

function make(image, note) {
  const lock = `${image}.making`;
  try {
    fs.mkdirSync(Folder, { recursive: true });
    try {
      if (Date.now() - fs.statSync(lock).mtimeMs > StaleMs) fs.rmSync(lock, { force: true });
    } catch {
      // No maker.
    }
    fs.closeSync(fs.openSync(lock, 'wx'));
  } catch {
    return false;
  }
  try {
    const made = `${image}.${process.pid}`;
    const result = spawnSync(process.execPath, ['--snapshot-blob', made, '--build-snapshot', Entry],
      { stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8' });
    if (result.status !== 0) {
      fs.rmSync(made, { force: true });
      const why = (result.stderr || '').split('\n').filter((line) => line && !/Warning|^It may|^To request|trace-warnings/.test(line))[0];
      note(`host: the page sides start without their start image, which Node.js ${process.version} could not make`
        + `${why ? ` (${why})` : ''}; each takes 0.3 s longer`);
      return false;
    }
    for (const old of fs.readdirSync(Folder)) {
      if (old.endsWith('.blob') && path.join(Folder, old) !== image) fs.rmSync(path.join(Folder, old), { force: true });
    }
    fs.renameSync(made, image);
    return true;
  } finally {
    fs.rmSync(lock, { force: true });
  }
}

let image;
// The image's file, or null to start without one; `note(text)` hears why.
function startImage(note) {
  if (image !== undefined) return image;
  const file = path.join(Folder, `page-side-${key()}.blob`);
  image = fs.existsSync(file) || make(file, note) ? file : null;
  return image;
}

module.exports = { startImage };
