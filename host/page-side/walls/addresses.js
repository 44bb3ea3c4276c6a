'use strict';
// The one rule for every address a page uses, whatever uses it: a script,
// a style sheet, an iframe, fetch(), XMLHttpRequest, a WebSocket, an
// EventSource, a beacon. Served: data: and blob: addresses, which carry the
// page's own bytes; file: addresses of files under the page's own folder, or
// under --root when it is given; with --root, http(s) addresses as files of
// that folder. Each file is checked after decoding, normalising and
// resolving its links. Nothing else is served: the page host reaches no
// network and no other file.
const fs = require('fs');
const path = require('path');

const RootHint = '--root=DIR serves the files of a folder';

class AddressPolicy {
  // folder: the page's own folder; root: the --root folder, or null.
  constructor({ folder, root }) {
    this.root = root ? fs.realpathSync(root) : null;
    this.base = this.root || fs.realpathSync(folder);
  }

  inside(candidate) {
    // A base of its own separator's end (the file system's root) takes none more.
    const folder = this.base.endsWith(path.sep) ? this.base : this.base + path.sep;
    return candidate === this.base || candidate.startsWith(folder);
  }

  // The served file at this absolute path of the address's, or null when
  // the file its links lead to is outside the served folder.
  served(absolute) {
    let real;
    try {
      real = fs.realpathSync(absolute);
    } catch {
      // A file that is not there fails when it is read; its folder's
      // links must still lead nowhere else.
      const parent = AddressPolicy.realFolder(path.dirname(absolute));
      if (parent === null) return null;
      real = path.join(parent, path.basename(absolute));
    }
    return this.inside(real) ? real : null;
  }

  static realFolder(folder) {
    try {
      return fs.realpathSync(folder);
    } catch {
      const parent = path.dirname(folder);
      if (parent === folder) return null;
      const real = AddressPolicy.realFolder(parent);
      return real === null ? null : path.join(real, path.basename(folder));
    }
  }

  // The address's path, decoded and normalised into an absolute path; null
  // when it cannot be a path (a malformed escape, a NUL).
  static pathOf(url) {
    let decoded;
    try {
      decoded = decodeURIComponent(url.pathname);
    } catch {
      return null;
    }
    if (decoded.includes('\0')) return null;
    return path.posix.normalize(`/${decoded}`);
  }

  // What an absolute address leads to: { inline: true } for the page's own
  // bytes, { file } for a served file, or { refused } with the reason.
  decide(address) {
    let url;
    try {
      url = new URL(address);
    } catch {
      return { refused: `${address} is not an address` };
    }
    if (url.protocol === 'data:' || url.protocol === 'blob:') return { inline: true };
    if (url.protocol === 'file:') return this.fileAddress(url, address);
    if ((url.protocol === 'http:' || url.protocol === 'https:') && this.root) {
      const absolute = AddressPolicy.pathOf(url);
      const file = absolute === null ? null : this.served(path.join(this.root, absolute));
      return file ? { file } : { refused: `${address} leads out of the --root folder` };
    }
    return { refused: `the page loads ${address}, a remote address (--root serves http(s) addresses from a folder)` };
  }

  fileAddress(url, address) {
    if (url.host !== '' && url.host !== 'localhost') return { refused: `${address} is a file of another machine` };
    const absolute = AddressPolicy.pathOf(url);
    if (absolute === null) return { refused: `${address} is not a file's address` };
    const file = this.served(absolute) || (this.root && this.served(path.join(this.root, absolute)));
    if (file) return { file };
    return {
      refused: this.root ? `${address} leads out of the --root folder`
        : `${address} is outside the page's folder ${this.base} (${RootHint})`,
    };
  }
}

module.exports = { AddressPolicy };
