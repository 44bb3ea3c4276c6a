'use strict';
// One run of the page host: starts the plug-in side, makes the page's
// window with jsdom (the plug-in's navigator entries, component, console,
// test() and assert, the page's clock), loads the page as a browser does,
// runs the driver files after its load event, then the page's time (its
// timers, the component's posted messages, the drivers' waits and their
// test() cases), and leaves the page as a browser does:
// beforeunload and unload, every embedding destroyed, NP_Shutdown, and the
// report of what the plug-in did not give back.
const process = require('process');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { pathToFileURL } = require('url');
const { JSDOM, VirtualConsole } = require('jsdom');
const { jsdomInternal, deferPageWork } = require('../walls/libraries');
// The element's place in the markup while the page is being parsed, before
// the JSDOM object that offers it exists.
const { implForWrapper } = jsdomInternal('utils');
// The windows of the page's frames, which jsdom makes through this module.
const jsdomWindows = jsdomInternal('Window');
const { Channel, NoPlugin } = require('../wire/channel');
const side = require('./side');
const { StartAllowance } = require('../wire/handover');
const { Message } = require('../wire/protocol');
const { Status } = require('../wire/statuses');
const { Output } = require('./output');
const { Objects } = require('../wire/objects');
const { Embeddings } = require('../page/embeddings');
const { ScriptEmbedding } = require('../page/host');
const { UncaughtErrors } = require('./errors');
const { PageClock } = require('../page/timers');
const { Waits } = require('../page/waiting');
const { PageResources, MissingResource, RefusedResource } = require('./resources');
const { AddressPolicy } = require('../walls/addresses');
const { PageRealm } = require('../walls/realm');
const stackTraces = require('../walls/stack-traces');
const { fixState } = require('../walls/jsdom-state');
require('./written-scripts');
const network = require('../page/network');
const { shown, placeAt, servePlaces } = require('./places');
const navigator = require('../page/navigator');
const component = require('../page/component');
const pageConsole = require('../page/console');
const dialogs = require('../page/dialogs');
const pageTests = require('../page/tests');
const { TimeLimit } = require('../walls/timelimit');
const { escapedForTest } = require('../walls/sandbox');

const ScriptPage = '<!DOCTYPE html><html><head></head><body></body></html>';

const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;

class Run {
  constructor(options) {
    this.options = options;
    this.output = new Output(options.tap);
    this.errors = new UncaughtErrors(this.output);
    this.ended = null;
    this.postedPending = false;
    this.closing = false;
    // Counts the page's work that the host runs on later turns (its
    // requests), so that a case awaiting it is not taken for stuck.
    this.activity = 0;
    this.notices = new Set();
  }

  // The plug-in side ended at once: its standard error told where.
  abrupt(crash, why) {
    this.output.closeAbruptly(crash, why);
    process.exit(Status.Crashed);
  }

  async start() {
    if (this.options.noPlugin) return this.startWithoutPlugin();
    this.channel = new Channel(side.pluginSide(), {
      server: (code, values) => this.serve(code, values),
      onEnded: ([kind, why]) => this.abrupt(kind === 0, why),
      onGone: () => {
        this.output.problem('host: the plug-in side ended without a word');
        this.abrupt(true, 'the plug-in side ended');
      },
    });
    const ready = this.channel.ready(Math.max(this.options.timeout, StartAllowance) * 1000);
    if (!ready || ready.code !== Message.Ready) {
      this.output.problem('host: the plug-in side did not start (is Wine set up? script/page sets it up)');
      return this.finishWith(Status.NotStarted);
    }
    const [mimeType, started] = ready.values.slice(-2);
    this.mimeType = mimeType;
    this.discovered = navigator.readPlugins(ready.values.slice(0, -2));
    if (!started) return this.finishWith(Status.NotStarted);
    return this.runPage();
  }

  // A browser without the plug-in: nothing in navigator's lists, nothing
  // embedded, and what would ask the plug-in refused to the page.
  startWithoutPlugin() {
    this.channel = new NoPlugin();
    this.discovered = [];
    this.output.host('the page runs with no plug-in (--no-plugin): navigator lists none, and nothing is embedded');
    return this.runPage();
  }

  async runPage() {
    // A promise of the page's that rejects with nobody to hear it is an
    // uncaught error of the page's, as browsers report it.
    process.on('unhandledRejection', (reason) => {
      if (!this.ended) this.errors.report(reason);
    });
    this.limit = new TimeLimit(this.options.timeout, this.channel);
    side.report({ deadline: this.limit.deadline });
    this.limit.coverPageScripts();
    const status = await (this.options.page ? this.runDocument() : this.runScripts());
    return this.finishWith(status);
  }

  serve(code, values) {
    if (code === Message.Release) {
      this.objects.release(values[0].id);
      return null;
    }
    return this.objects.serve(code, values, (error) => this.errors.report(error));
  }

  // What every page's window has, before any of the page's code runs, all
  // of it made in the page's own realm.
  install(window) {
    this.window = window;
    // The host fires its events as a browser does, with the window's own
    // Event and dispatch, whatever the page later gives those names.
    const { Event } = window;
    const { dispatchEvent } = window.EventTarget.prototype;
    this.fire = (target, type, init) => Reflect.apply(dispatchEvent, target, [new Event(type, init)]);
    const realm = this.realmOf(window);
    this.realm = realm;
    if (escapedForTest()) Object.assign(window, { process, require });
    this.objects = new Objects(window, realm, this.options.numbers);
    this.objects.channel = this.channel;
    navigator.install(window, realm, this.discovered);
    this.installConsole(window, realm);
    dialogs.install(window, realm, { output: this.output, depart: () => { this.departed = true; } });
    this.cases = pageTests.install(window, realm, this.output, (place, fn) => this.guarded(place, fn));
    this.errors.claim = (failure, place) => this.cases.claim(failure, place);
    this.networkOptions = {
      policy: this.policy,
      output: this.output,
      refuse: (why) => this.end(Status.Failed, why),
      later: (fn) => setImmediate(() => {
        this.activity++;
        if (!this.ended && !this.leaving) this.guarded('a request of the page', fn);
      }),
    };
    network.install(window, realm, this.networkOptions);
    this.coverFrames();
    this.embeddings = new Embeddings(window, realm, {
      mimeType: this.options.noPlugin ? null : this.mimeType,
      objects: this.objects,
      channel: this.channel,
      output: this.output,
      place: (element) => this.placeOf(element),
      end: (why) => this.end(Status.NotStarted, why),
    });
    component.install(window, realm, {
      channel: this.channel,
      embeddings: this.embeddings,
      onPosted: () => this.schedulePump(),
    });
    this.clock = new PageClock(window, realm);
    deferPageWork(this.clock.clock);
    this.waits = new Waits(window, realm, this.clock, (condition) => this.check(condition));
    // window.close() leaves the page as a browser closes its window, once
    // the code that called it has run; jsdom's own close is the host's, at
    // the end.
    const close = window.close;
    this.closeWindow = () => close.call(window);
    window.close = realm.fn('close', () => {
      if (this.closing || this.leaving) return;
      this.closing = true;
      this.output.host('the page closed its window (window.close()); it is left as a browser leaves it');
    });
    this.coverErrors(window);
  }

  // The page's console, in its window and its frames'.
  installConsole(window, realm) {
    pageConsole.install(window, realm, this.output,
      (value) => (this.objects.wrapperIds.has(value) ? '[object HTMLEmbedElement]' : ''), () => this.clock.now());
  }

  // The host's functions for a window of the page's, in its realm.
  realmOf(window) {
    const realm = new PageRealm(window);
    stackTraces.install(window, realm);
    fixState(window);
    // A fault of the host's own: the page gets an error of its own realm,
    // and the run ends with status 3, as the host's.
    realm.onHostFault = (error) => this.output.faultOfHost(error.message);
    return realm;
  }

  // What a window's code leaves uncaught (its listeners', its timers', its
  // scripts') is the page's error, at its place.
  coverErrors(window) {
    window.addEventListener('error', (event) => {
      event.preventDefault();
      // What the run threw to end itself is no error of the page's.
      if (this.ended && !TimeLimit.isTimeOut(event.error)) return;
      if (TimeLimit.isTimeOut(event.error)) {
        this.stoppedAtTimeLimit(this.limit.running ? shown(this.limit.running) : '');
        return;
      }
      this.errors.report(event.error !== undefined ? event.error : event.message,
        event.filename ? placeAt(event.filename, event.lineno) : '');
    });
  }

  // A frame's window (an iframe's) is the page's as its own is: the same
  // policy for its requests, its timers on the page's clock, its console
  // and errors the page's, and its markup's places kept for them. jsdom
  // makes it without the page's options, through this function.
  coverFrames() {
    const create = jsdomWindows.createWindow;
    jsdomWindows.createWindow = (options) => {
      const frame = create({ ...options, parseOptions: { sourceCodeLocationInfo: true } });
      const window = frame._globalProxy;
      const realm = this.realmOf(window);
      network.install(window, realm, this.networkOptions);
      this.clock.cover(window, realm);
      this.installConsole(window, realm);
      this.coverErrors(window);
      return frame;
    };
  }

  // The page's file and line of an element from the markup; an element made
  // by script has none.
  placeOf(element) {
    const location = this.options.page ? implForWrapper(element).sourceCodeLocation : null;
    return location ? `${this.options.page}:${location.startLine}` : `${this.options.page || 'the page'} (made by script)`;
  }

  // Ends the run where it is: no further script, listener or timer runs.
  end(status, why) {
    if (this.ended) return;
    this.ended = { status, why };
    if (this.limit) this.limit.stopPage();
    this.output.host(why);
    throw this.realm.error('Error', why);
  }

  // Posted component messages run from the page side's event loop, as a
  // browser's plug-in process delivers them.
  schedulePump() {
    if (this.postedPending) return;
    this.postedPending = true;
    setImmediate(() => this.pump());
  }

  pump() {
    this.postedPending = false;
    if (!this.leaving) this.channel.request(Message.Pump, []);
  }

  async runDocument() {
    const o = this.options;
    const file = path.resolve(o.page);
    let html;
    try {
      html = fs.readFileSync(file, 'utf8');
    } catch (error) {
      this.output.problem(`host: cannot read ${o.page}: ${error.message}`);
      return Status.NotStarted;
    }
    const virtualConsole = this.virtualConsole(shown(this.options.url ? o.page : pathToFileURL(file).href));
    const loaded = new Promise((resolve) => { this.loadedResolve = resolve; });
    this.policy = new AddressPolicy({ folder: path.dirname(file), root: o.root });
    servePlaces({ address: o.url || pathToFileURL(file).href, file, policy: this.policy });
    const resources = new PageResources({
      policy: this.policy, output: this.output, placeOf: (element) => this.placeOf(element), root: o.root,
    });
    this.output.report(`${o.page} while it loads (its scripts, events and listeners)`);
    this.dom = new JSDOM(html, {
      url: o.url || pathToFileURL(file).href,
      runScripts: 'dangerously',
      resources,
      includeNodeLocations: true,
      pretendToBeVisual: true,
      virtualConsole,
      beforeParse: (window) => {
        this.install(window);
        window.addEventListener('load', () => this.loadedResolve());
      },
    });
    await loaded;
    if (!this.ended && !this.closing) this.embeddings.sync();
    // What the page's load left due at once (jQuery's ready handlers, for
    // one) runs before the drivers, as a browser runs it before a person
    // could act.
    await this.runTime(true);
    for (const driver of o.drivers) {
      if (this.pageGone()) break;
      this.runFile(driver);
    }
    await this.runTime();
    return this.leave();
  }

  // What jsdom tells of the page and its frames, which share it: errors
  // nothing handled, resources that did not load, what it lacks; `place`
  // names the page at the time limit.
  virtualConsole(place) {
    const virtualConsole = new VirtualConsole();
    virtualConsole.on('jsdomError', (error) => {
      if (TimeLimit.isTimeOut(error.detail)) {
        this.stoppedAtTimeLimit(place);
        return;
      }
      if (this.ended) return;
      if (error.type === 'not implemented') {
        this.notice(error.message);
        return;
      }
      if (error.detail instanceof RefusedResource) return;
      if (error.detail instanceof MissingResource) {
        this.errors.report(`${error.message}: ${error.detail.message}`, error.detail.place);
      } else if (error.type === 'resource loading' || /Could not load script/.test(error.message)) {
        this.errors.report(`${error.message}`, '');
      } else {
        this.errors.report(error.detail !== undefined ? error.detail : error);
      }
    });
    return virtualConsole;
  }

  // jsdom lacks a feature that browsers have: it says so, and its API
  // answers as jsdom answers (getContext gives null). It is no error of the
  // page's, and is named once.
  notice(message) {
    if (this.notices.has(message)) return;
    this.notices.add(message);
    this.output.problem(`host: ${message} (jsdom lacks it; the page goes on)`);
  }

  runFile(file) {
    let code;
    try {
      code = fs.readFileSync(file, 'utf8');
    } catch (error) {
      this.errors.report(`cannot read ${file}: ${error.message}`);
      return;
    }
    this.guarded(path.resolve(file), () =>
      new vm.Script(code, { filename: path.resolve(file) }).runInContext(this.dom.getInternalVMContext(),
        { timeout: this.limit.remaining() }));
  }

  // Page code under the time limit; an error it leaves uncaught is the
  // page's, named at its place or else at `place`.
  guarded(place, fn) {
    this.output.report(place);
    if (this.clock) this.clock.beginTurn();
    try {
      this.limit.run(fn);
    } catch (error) {
      if (TimeLimit.isTimeOut(error)) this.stoppedAtTimeLimit(place);
      else if (!this.ended) this.errors.report(error);
    } finally {
      if (this.clock) this.clock.endTurn();
    }
  }

  // A page of script files: one embedding made by the host, the page's
  // `plugin` and `host`, and the files in order in one global scope.
  runScripts() {
    this.policy = new AddressPolicy({ folder: path.dirname(path.resolve(this.options.scripts[0])), root: this.options.root });
    servePlaces({ address: null, file: null, policy: this.policy });
    this.dom = new JSDOM(ScriptPage, {
      runScripts: 'outside-only',
      pretendToBeVisual: true,
      virtualConsole: this.virtualConsole(this.options.scripts.map((file) => path.resolve(file)).join(' ')),
      beforeParse: (window) => this.install(window),
    });
    this.scriptEmbedding = new ScriptEmbedding(this.window, this.realm, { channel: this.channel, objects: this.objects });
    if (this.options.noPlugin) this.window.plugin = null;
    const failure = this.options.noPlugin ? '' : this.scriptEmbedding.create();
    if (failure) {
      this.output.host(`cannot embed the plug-in: ${failure}`);
      this.channel.request(Message.Finish, [false]);
      return Status.NotStarted;
    }
    this.scriptEmbedding.installHost();
    for (const file of this.options.scripts) {
      if (this.pageGone()) break;
      this.runFile(file);
    }
    return this.runTime().then(() => this.leave());
  }

  // The page's time: its timers, each at its time on the page's clock, with
  // the component's posted messages between them, the waits of wait() and
  // until() settled as the clock reaches them, and the test() case that
  // awaits them going on in between. With `dueOnly`, only what is due now
  // runs; else the run goes on until nothing is left to run, or until the
  // page's clock reaches its horizon (--page-time), which is a normal end.
  async runTime(dueOnly = false) {
    const horizon = this.options.pageTime * 1000;
    let quiet = 0;
    for (;;) {
      const activity = this.activity;
      await new Promise((resolve) => setImmediate(resolve));
      // A page that went elsewhere is left with what it had still due.
      if (this.pageGone()) return;
      if (this.postedPending) continue;
      if (this.waits.settle()) continue;
      const now = this.clock.elapsed();
      const due = this.clock.nextDue();
      const wake = this.waits.nextEnd();
      if (dueOnly) {
        if (due === null || due > now) return;
      } else if (due === null && wake === null) {
        if (!this.cases.awaiting()) return;
        // A case awaits what nothing of the page's will bring: once its
        // requests have had their turns, it fails, and the next one runs.
        quiet = activity === this.activity ? quiet + 1 : 0;
        if (quiet >= 3) {
          quiet = 0;
          this.cases.failAwaiting("its promise never settled: nothing of the page's was left to run (no timer, message or request)");
        }
        continue;
      }
      quiet = 0;
      const next = Math.min(due === null ? Infinity : due, wake === null ? Infinity : wake);
      if (next > horizon) {
        this.reachHorizon();
        return;
      }
      if (wake !== null && (due === null || wake < due)) {
        this.clock.advance(wake - now);
        continue;
      }
      this.guarded('a timer of the page', () => {
        const error = this.clock.runNext();
        if (error) throw error;
      });
    }
  }

  // The page's clock reached its horizon: the run ends there, normally,
  // whatever timers the page still has set (a clock that ticks for good).
  reachHorizon() {
    const seconds = this.options.pageTime;
    this.output.host(`the page's clock reached ${seconds} s (--page-time) with ${
      plural(this.clock.pending(), 'timer', 'timers')} still set; the run ends there`);
    this.waits.abandon();
    this.cases.stop(`the page's clock reached ${seconds} s (--page-time) while it awaited`);
  }

  // An until()'s condition, run as the page's code: { value } or
  // { threw, error }.
  check(condition) {
    let result = {};
    this.guarded('the condition of an until()', () => {
      try {
        result = { value: this.realm.read.apply(condition, undefined, []) };
      } catch (error) {
        result = { threw: true, error };
      }
    });
    return result;
  }

  // Whether the page's own course is over: the run was ended, or the page
  // closed its window or went elsewhere.
  pageGone() {
    return Boolean(this.ended) || this.closing || this.departed;
  }

  // Leaving the page, in a browser's order.
  leave() {
    const window = this.window;
    if (!this.ended) {
      this.waits.abandon();
      this.cases.stop(this.closing ? 'the page closed its window while it ran' : 'the page was left while it ran');
      for (const type of ['beforeunload', 'unload']) {
        this.guarded(`the page's ${type} handlers`, () => this.fire(window, type, { cancelable: type === 'beforeunload' }));
      }
    }
    return this.teardown();
  }

  teardown() {
    this.leaving = true;
    this.destroyEmbeddings();
    this.closeWindow();
    const [clean, kept] = this.options.noPlugin ? [true, ''] : this.channel.request(Message.Finish, [true]);
    if (!clean) this.output.keptBack(kept);
    return this.verdict(clean);
  }

  destroyEmbeddings() {
    this.embeddings.destroyAll();
    if (this.scriptEmbedding) this.scriptEmbedding.destroy();
  }

  verdict(clean) {
    this.output.finishRunning();
    this.cases.stop('');
    const uncaught = this.errors.count;
    if (this.timeLimitPassed || this.output.hostFault) {
      this.output.close(uncaught === 0, clean);
      return Status.Crashed;
    }
    if (this.ended && this.ended.status === Status.NotStarted) return Status.NotStarted;
    const failedTests = this.output.failed;
    this.output.close(uncaught === 0 && !this.ended, clean);
    if (uncaught === 0 && failedTests === 0 && clean && !this.ended) return Status.Passed;
    const reasons = [];
    if (this.ended) reasons.push('the run was ended');
    if (failedTests > 0) reasons.push(plural(failedTests, 'failed test', 'failed tests'));
    if (uncaught > 0) reasons.push(plural(uncaught, 'uncaught error', 'uncaught errors'));
    if (!clean) reasons.push('the plug-in did not give everything back');
    this.output.host(`FAILED: ${reasons.join(', ')}`);
    return Status.Failed;
  }

  // The page's code ran past the time limit while it ran `place`: the run
  // ends there, tears down and reports, with status 3.
  stoppedAtTimeLimit(place) {
    if (this.timeLimitPassed) return;
    const why = `the run took longer than ${this.options.timeout} s (--timeout)`;
    this.output.problem(`host: TIME LIMIT: ${why}${place ? `; it was running ${place}` : ''}`);
    this.output.stoppedAtTimeLimit(why, place);
    this.timeLimitPassed = true;
    this.limit.stopPage();
    this.ended = { status: Status.Crashed, why };
  }

  // The supervisor adds the plug-in side's status to the page side's.
  async finishWith(status) {
    if (this.channel) this.channel.close();
    return status;
  }
}

module.exports = { Run, Status };
