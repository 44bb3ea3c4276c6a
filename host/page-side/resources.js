'use strict';
// Where the page's resources come from. A file URL is read as a browser
// reads one; with --root, a root-relative or http(s) address is a file under
// that folder, and one that would lead out of it is refused; any other
// remote address ends the run, named, since the page host fetches nothing
// from the network.
const fs = require('fs');
const path = require('path');
const { fileURLToPath, pathToFileURL } = require('url');
const { ResourceLoader } = require('jsdom');

class PageResources extends ResourceLoader {
  // pageUrl: the document's address (--url, or the page's file URL);
  // root: the --root folder or null; refuse(address): ends the run.
  constructor({ root, refuse }) {
    super();
    this.root = root ? fs.realpathSync(root) : null;
    this.refuse = refuse;
  }

  // The file under the root folder for an address, or null when the
  // address would leave it (after decoding, `..` and links alike).
  fileUnderRoot(address) {
    let decoded;
    try {
      decoded = decodeURIComponent(new URL(address).pathname);
    } catch {
      return null;
    }
    if (decoded.includes('\0')) return null;
    const file = path.resolve(this.root, `.${path.posix.normalize(`/${decoded}`)}`);
    let real;
    try {
      real = fs.realpathSync(file);
    } catch {
      real = file;
    }
    const inside = (candidate) => candidate === this.root || candidate.startsWith(this.root + path.sep);
    return inside(file) && inside(real) ? real : null;
  }

  // The file of a file or, under --root, an http(s) address; null, with the
  // run ended, for an address the page host does not serve.
  fileFor(address) {
    const url = new URL(address);
    if (url.protocol === 'file:') return fileURLToPath(url);
    if ((url.protocol === 'http:' || url.protocol === 'https:') && this.root) {
      const file = this.fileUnderRoot(address);
      if (!file) this.refuse(`${address} leads out of the --root folder`);
      return file;
    }
    this.refuse(`the page loads ${address}, a remote address (--root serves http(s) addresses from a folder)`);
    return null;
  }

  fetch(address, options) {
    if (new URL(address).protocol === 'data:') return super.fetch(address, options);
    const file = this.fileFor(address);
    if (!file) return Promise.reject(new Error(`${address} is not served`));
    return super.fetch(pathToFileURL(file).href, options);
  }
}

module.exports = { PageResources };
