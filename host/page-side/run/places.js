'use strict';
// The page's file and line of an error: a syntax error's own place (the
// file and line V8 puts before its message), else the first frame of its
// stack that is the page's own, not the page host's, jsdom's or Node's. An
// address is shown as the file it was served from: the page's document
// address (--url) as the page's file, a served http(s) address as its file.
const path = require('path');
const { fileURLToPath } = require('url');

const own = [path.join(__dirname, '..'), path.join(__dirname, '..', '..', '..', 'node_modules')];

// The run's page: its document address and file, and the address policy
// that names the files of its other addresses.
const served = { address: null, file: null, policy: null };

function servePlaces({ address, file, policy }) {
  Object.assign(served, { address, file, policy });
}

function shown(location) {
  const bare = String(location).replace(/[?#].*$/, '');
  if (served.address && bare === served.address.replace(/[?#].*$/, '')) return served.file;
  if (/^https?:/.test(bare) && served.policy) {
    const decision = served.policy.decide(bare);
    if (decision.file) return decision.file;
  }
  if (bare.startsWith('file:')) {
    try {
      return fileURLToPath(bare);
    } catch {
      return location;
    }
  }
  return location;
}

// Whether a place is one of the page's: not the host's own, a library's,
// Node's, or code without a file (eval's, vm's).
function isPagePlace(file) {
  if (!file || file.startsWith('node:') || file.startsWith('<') || file.startsWith('evalmachine.')) return false;
  return !own.some((folder) => file === folder || file.startsWith(folder + path.sep));
}

// "FILE:LINE" of a page's place, or '' when it is none of the page's.
function placeAt(location, line) {
  const file = shown(location);
  return isPagePlace(file) ? `${file}:${line}` : '';
}

function pagePlace(stack) {
  const text = String(stack || '');
  // A syntax error: "FILE:LINE", the line of code and the caret, a blank
  // line, then the message.
  const head = /^([^\n]+):(\d+)\n[^\n]*\n[^\n]*\n\n/.exec(text);
  if (head) {
    const place = placeAt(head[1], head[2]);
    if (place) return place;
  }
  for (const line of text.split('\n')) {
    const match = /^\s*at (?:.*? \()?(.+?):(\d+):\d+\)?$/.exec(line);
    if (!match) continue;
    const place = placeAt(match[1], match[2]);
    if (place) return place;
  }
  return '';
}

// The frames of a stack that are the page's own, as "at NAME (FILE:LINE:COLUMN)".
function pageFrames(stack) {
  const frames = [];
  for (const line of String(stack || '').split('\n')) {
    const match = /^\s*at (?:(.*?) \()?(.+?):(\d+):(\d+)\)?$/.exec(line);
    if (!match || !isPagePlace(shown(match[2]))) continue;
    const place = `${shown(match[2])}:${match[3]}:${match[4]}`;
    frames.push(match[1] ? `at ${match[1]} (${place})` : `at ${place}`);
  }
  return frames;
}

module.exports = { isPagePlace, pagePlace, pageFrames, placeAt, shown, servePlaces };
