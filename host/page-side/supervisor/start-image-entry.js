'use strict';
// What `node --build-snapshot` runs to make the page side's start image
// (see start-image.js): the libraries the page side uses, loaded once, so
// that each page side starts from their loaded state instead of compiling
// and running some 600 modules again. A snapshot's builder may load no
// module through Node.js's own loader; libraries.js loads them itself, and
// this file loads libraries.js, into Node.js's module cache too.
const Module = require('node:module');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const builtin = require;
const LibrariesFile = path.join(__dirname, '..', 'walls', 'libraries.js');
const libraries = new Module(LibrariesFile, null);
libraries.filename = LibrariesFile;
libraries.paths = Module._nodeModulePaths(__dirname);
Module._cache[LibrariesFile] = libraries;
vm.compileFunction(fs.readFileSync(LibrariesFile, 'utf8'), ['exports', 'require', 'module', '__filename', '__dirname'],
  { filename: LibrariesFile })(libraries.exports, builtin, libraries, LibrariesFile, __dirname);
libraries.loaded = true;
const { loadLibraries, loader } = libraries.exports;
// Built-in modules that cannot be in a snapshot, and the packages that need
// one of them as they load (jsdom's proxy agents): the image holds stand-ins
// that load the real module when it is first used, which no page run does
// but through jsdom's own network code.
const LaterBuiltins = new Set(['http', 'https', 'tls']);
const LaterPackages = new Set(['http-proxy-agent', 'https-proxy-agent']);

let building = true;

// A value of a module loaded on first use: what reads a property of it, calls
// it or extends it before then gets such a value in turn.
function later(get) {
  let value;
  let got = false;
  const real = () => {
    if (!got) {
      value = get();
      got = true;
    }
    return value;
  };
  return new Proxy(function () {}, {
    get: (target, key) => (key === 'prototype' ? later(() => real().prototype) : Reflect.get(real(), key)),
    apply: (target, self, args) => Reflect.apply(real(), self, args),
    construct: (target, args, newTarget) => Reflect.construct(real(), args, newTarget),
    has: (target, key) => key in real(),
  });
}

function laterModule(load) {
  let loaded;
  return new Proxy({}, { get: (target, key) => later(() => (loaded || (loaded = load()))[key]) });
}

loadLibraries(loader(
  (name) => (building && LaterBuiltins.has(name) ? laterModule(() => builtin(`node:${name}`)) : builtin(`node:${name}`)),
  (request, load) => (building && LaterPackages.has(request) ? laterModule(load) : null),
));
building = false;

// The page side starts as `node --snapshot-blob IMAGE main.js ARGS`.
require('node:v8').startupSnapshot.setDeserializeMainFunction(() => {
  const script = path.resolve(process.argv[1]);
  process.argv[1] = script;
  Module.createRequire(script)(script);
});
