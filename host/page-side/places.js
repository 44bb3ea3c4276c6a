'use strict';
// The page's file and line in an error's stack: its first frame that is
// the page's own, not the page host's or jsdom's.
const path = require('path');
const { fileURLToPath } = require('url');

const own = [__dirname, path.join(__dirname, '..', '..', 'node_modules')];

function shown(location) {
  if (location.startsWith('file:')) {
    try {
      return fileURLToPath(location.replace(/[?#].*$/, ''));
    } catch {
      return location;
    }
  }
  return location;
}

function pagePlace(stack) {
  for (const line of String(stack || '').split('\n')) {
    const match = /^\s*at (?:.*? \()?(.+?):(\d+):\d+\)?$/.exec(line);
    if (!match) continue;
    const file = shown(match[1]);
    if (file.startsWith('node:') || own.some((folder) => file.startsWith(folder))) continue;
    return `${file}:${match[2]}`;
  }
  return '';
}

module.exports = { pagePlace, shown };
