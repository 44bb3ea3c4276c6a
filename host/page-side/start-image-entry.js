'use strict';
// What `node --build-snapshot` runs to make the page side's start image
// (see start-image.js): the libraries the page side uses, loaded once, so
// that each page side starts from their loaded state instead of compiling
// and running some 600 modules again. A snapshot's builder may load no
// module through Node.js's own loader, so this file loads them itself, with
// Node.js's resolution and module records: they land in Node.js's module
// cache, where the page side's own require() finds them.
const Module = require('node:module');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const builtin = require;
const PageSide = __dirname;
// Built-in modules that cannot be in a snapshot, and the packages that need
// one of them as they load (jsdom's proxy agents): the image holds stand-ins
// that load the real module when it is first used, which no page run does
// but through jsdom's own network code.
const LaterBuiltins = new Set(['http', 'https', 'tls']);
const LaterPackages = new Set(['http-proxy-agent', 'https-proxy-agent']);
// What the page side requires of its libraries.
const Preloaded = ['jsdom', 'jsdom/lib/jsdom/browser/Window', 'jsdom/lib/jsdom/living/generated/utils',
  'jsdom/lib/jsdom/living/window/Location-impl', 'jsdom/lib/jsdom/living/nodes/HTMLFormElement-impl',
  'jsdom/lib/jsdom/living/nodes/HTMLAnchorElement-impl', 'jsdom/lib/jsdom/living/nodes/HTMLAreaElement-impl',
  'whatwg-url', 'data-urls', '@sinonjs/fake-timers'];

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

function requireFrom(parent) {
  function required(request) {
    if (Module.isBuiltin(request)) {
      const name = request.replace(/^node:/, '');
      if (building && LaterBuiltins.has(name)) return laterModule(() => builtin(`node:${name}`));
      return builtin(`node:${name}`);
    }
    if (building && LaterPackages.has(request)) return laterModule(() => required(request));
    return load(Module._resolveFilename(request, parent, false), parent);
  }
  required.resolve = (request) => Module._resolveFilename(request, parent, false);
  required.cache = Module._cache;
  return required;
}

function load(file, parent) {
  const cached = Module._cache[file];
  if (cached) return cached.exports;
  const module = new Module(file, parent);
  module.filename = file;
  module.paths = Module._nodeModulePaths(path.dirname(file));
  Module._cache[file] = module;
  if (file.endsWith('.json')) {
    module.exports = JSON.parse(fs.readFileSync(file, 'utf8'));
  } else {
    const source = fs.readFileSync(file, 'utf8').replace(/^#!.*/, '');
    const body = vm.compileFunction(source, ['exports', 'require', 'module', '__filename', '__dirname'], { filename: file });
    body.call(module.exports, module.exports, requireFrom(module), module, file, path.dirname(file));
  }
  module.loaded = true;
  return module.exports;
}

const main = new Module(path.join(PageSide, 'main.js'), null);
main.filename = main.id;
main.paths = Module._nodeModulePaths(PageSide);
const required = requireFrom(main);
for (const request of Preloaded) required(request);
building = false;

// The page side starts as `node --snapshot-blob IMAGE main.js ARGS`.
require('node:v8').startupSnapshot.setDeserializeMainFunction(() => {
  const script = path.resolve(process.argv[1]);
  process.argv[1] = script;
  Module.createRequire(script)(script);
});
