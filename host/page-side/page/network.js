'use strict';
// The page's requests of its own: fetch(), XMLHttpRequest, WebSocket,
// EventSource and navigator.sendBeacon, which the page's realm defines
// (in-page/network.js) and which ask the address policy for every address.
// A file or data: address is read at once, as a browser reads a local one;
// one that is not served fails as a network error does, with a line that
// says why; a socket, a stream or a beacon to an address that is not served
// ends the run, named, as a remote script does; a WebSocket always does.
const { Buffer } = require('buffer');
const fs = require('fs');
const path = require('path');
const parseDataURL = require('data-urls');

const SourceFile = path.join(__dirname, 'in-page', 'network.js');
const Source = fs.readFileSync(SourceFile, 'utf8');
// Node's own readers of a typed array's bytes, which no page can change as
// it can change its realm's getters.
const TypedArray = Object.getPrototypeOf(Uint8Array.prototype);
const [bufferOf, offsetOf, lengthOf] = ['buffer', 'byteOffset', 'byteLength']
  .map((name) => Object.getOwnPropertyDescriptor(TypedArray, name).get);

// The Content-Type of a served file by its extension, as a common web
// server's table of types gives it.
const Types = {
  html: 'text/html', htm: 'text/html', css: 'text/css', js: 'application/javascript', mjs: 'application/javascript',
  json: 'application/json', xml: 'text/xml', xsl: 'text/xml', txt: 'text/plain', csv: 'text/csv', svg: 'image/svg+xml',
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', ico: 'image/x-icon', bmp: 'image/bmp',
  webp: 'image/webp', woff: 'font/woff', woff2: 'font/woff2', pdf: 'application/pdf', zip: 'application/zip',
};

function typeOf(file) {
  return Types[path.extname(file).slice(1).toLowerCase()] || 'application/octet-stream';
}

// The answer to a request: its bytes and the headers a web server sends
// with them, or why there is none.
function bytesOf(policy, address) {
  const decision = policy.decide(address);
  if (decision.refused) return { refused: decision.refused };
  try {
    if (!decision.inline) {
      const bytes = fs.readFileSync(decision.file);
      const modified = fs.statSync(decision.file).mtime.toUTCString();
      return { bytes, headers: { 'content-type': typeOf(decision.file), 'last-modified': modified } };
    }
    const data = address.startsWith('data:') ? parseDataURL(address) : null;
    return data ? { bytes: Buffer.from(data.body), headers: { 'content-type': data.mimeType.toString() } } : { missing: true };
  } catch {
    return { missing: true };
  }
}

// refuse(why) ends the run; later(fn) runs page code on a later turn.
function install(window, realm, { policy, output, refuse, later }) {
  const PageBytes = window.Uint8Array;
  const host = realm.object({
    read(address) {
      const got = bytesOf(policy, String(address));
      if (got.refused) output.problem(`host: a request fails as a network error: ${got.refused}`);
      if (!got.bytes) return null;
      const bytes = new PageBytes(got.bytes.length);
      bytes.set(got.bytes);
      const headers = realm.object({ ...got.headers, 'content-length': String(got.bytes.length) });
      return realm.object({ status: 200, text: got.bytes.toString('utf8'), bytes, headers });
    },
    refuse(address, what) {
      const decision = policy.decide(String(address));
      if (decision.refused) refuse(`${what}: ${decision.refused}`);
      return true;
    },
    connect(address) {
      refuse(`the page opens a WebSocket to ${address}; the page host connects to nothing`);
    },
    later(fn) {
      later(() => fn());
    },
    // A body's bytes, a Uint8Array of the page's realm code.
    decode(bytes) {
      return Buffer.from(bufferOf.call(bytes), offsetOf.call(bytes), lengthOf.call(bytes)).toString('utf8');
    },
  });
  const made = realm.evaluate(Source, SourceFile)(window, host);
  for (const name of ['fetch', 'Response', 'XMLHttpRequest', 'WebSocket', 'EventSource']) {
    Object.defineProperty(window, name, { value: made[name], writable: true, configurable: true });
  }
  Object.defineProperty(window.navigator, 'sendBeacon', { value: made.sendBeacon, writable: true, configurable: true });
}

module.exports = { install };
