'use strict';
// The page side's libraries, loaded by a loader of the host's own with
// Node.js's resolution and module records, so that they land in Node.js's
// module cache, where the page side's own require() finds them. Each module
// gets `process`, `Buffer` and `console` as names of its own scope, as it
// gets `require`: before the page's first script Node's global loses them
// (lockdown.js), since a page that reaches that global through jsdom's
// sloppy code must find nothing there, while the libraries still read them
// as they run (jsdom's user agent, its decoders' buffers).
const Module = require('module');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const process = require('process');
const { Buffer } = require('buffer');

const builtin = require;
const Main = path.join(__dirname, '..', 'main.js');
// The modules of jsdom's own that the page side reaches past its API (jsdom
// is pinned), each by the name the page side uses: here alone, so that a
// new jsdom is checked against one list, which the start image preloads.
const JsdomInternals = {
  utils: 'jsdom/lib/jsdom/living/generated/utils',
  Window: 'jsdom/lib/jsdom/browser/Window',
  LocationImpl: 'jsdom/lib/jsdom/living/window/Location-impl',
  FormImpl: 'jsdom/lib/jsdom/living/nodes/HTMLFormElement-impl',
  AnchorImpl: 'jsdom/lib/jsdom/living/nodes/HTMLAnchorElement-impl',
  AreaImpl: 'jsdom/lib/jsdom/living/nodes/HTMLAreaElement-impl',
  DocumentImpl: 'jsdom/lib/jsdom/living/nodes/Document-impl',
  ResourceQueue: 'jsdom/lib/jsdom/browser/resources/resource-queue',
};
// What the page side requires of its libraries.
const Preloaded = ['jsdom', ...Object.values(JsdomInternals), 'whatwg-url', 'data-urls', '@sinonjs/fake-timers'];
const Names = ['exports', 'require', 'module', '__filename', '__dirname', 'process', 'Buffer', 'console',
  'setTimeout', 'clearTimeout'];

// jsdom defers some of the page's own work with Node's timers (a followed
// link, postMessage, a storage event, a frame's timers): in its DOM's
// modules those timers are the page's clock once the page has one, so that
// the work runs in order with the page's timers, as the page's time goes.
// Its resource loading and its own network code keep Node's.
const PageWork = /[\\/]jsdom[\\/]lib[\\/]jsdom[\\/](living[\\/](?!xhr[\\/])|browser[\\/]Window\.js$)/;
const pageWork = { clock: null };
const deferred = {
  setTimeout: (fn, ms, ...args) => (pageWork.clock ? pageWork.clock.setTimeout(fn, ms, ...args) : setTimeout(fn, ms, ...args)),
  clearTimeout: (timer) => (typeof timer === 'number' && pageWork.clock ? pageWork.clock.clearTimeout(timer) : clearTimeout(timer)),
};
const real = { setTimeout, clearTimeout };

// Puts the deferred work of jsdom's DOM on the page's (fake) clock.
function deferPageWork(clock) {
  pageWork.clock = clock;
}

// Node.js's console, which the global holds until the page runs.
const libraryConsole = console;

// `builtinFor(name)`: the built-in module a library asks for by that name
// (the start image's builder puts stand-ins in place of some).
function loader(builtinFor = (name) => builtin(`node:${name}`), packageFor = null) {
  function requireFrom(parent) {
    function required(request) {
      if (Module.isBuiltin(request)) return builtinFor(request.replace(/^node:/, ''));
      const stand = packageFor && packageFor(request, () => required(request));
      if (stand) return stand;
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
      const body = vm.compileFunction(source, Names, { filename: file });
      const timers = PageWork.test(file) ? deferred : real;
      body.call(module.exports, module.exports, requireFrom(module), module, file, path.dirname(file),
        process, Buffer, libraryConsole, timers.setTimeout, timers.clearTimeout);
    }
    module.loaded = true;
    return module.exports;
  }

  const main = new Module(Main, null);
  main.filename = main.id;
  main.paths = Module._nodeModulePaths(__dirname);
  return requireFrom(main);
}

// Loads what the page side uses of its libraries, unless its start image
// holds them already.
function loadLibraries(required = loader()) {
  for (const request of Preloaded) required(request);
}

// A module of jsdom's own, by its name in JsdomInternals, as loaded.
let required = null;
function jsdomInternal(name) {
  if (!required) required = loader();
  return required(JsdomInternals[name]);
}

module.exports = { loadLibraries, loader, deferPageWork, jsdomInternal };
