'use strict';
// The bridge in headless Chromium: an unchanged page plus the one script
// line detects the plug-in, embeds it, calls its members and receives its
// events; and every refusal of the bridge's security model.
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const { spawnSync } = require('node:child_process');
const { pageServer, launchChromium, startBridge, raw } = require('./harness');
const componentOfThePageHost = require('../../host/page-side/page/component');

const Type = 'application/grid-plugin-version-1.0.0.1';
const CallError = 'Error calling method on NPObject!';

const pages = {
  '/detect.html': `<!doctype html><html><head>{{SCRIPT}}</head><body><script>
    var plugin = navigator.plugins.namedItem('Kelvora');
    var type = navigator.mimeTypes['${Type}'];
    window.detected = {
      name: plugin && plugin.name, description: plugin && plugin.description, filename: plugin && plugin.filename,
      version: plugin && plugin.version, types: plugin ? plugin.length : 0,
      type: type && type.type, byPlugin: type && type.enabledPlugin === plugin,
      listed: Array.prototype.some.call(navigator.plugins, function (p) { return p.name === 'Kelvora'; }),
    };
  </script></body></html>`,
  '/embed.html': `<!doctype html><html><head>{{SCRIPT}}</head><body>
    <embed id="markup" type="${Type}" width="480" height="120">
    <object id="object" type="${Type}" width="200" height="100"><param name="mode" value="day"></object>
    <div id="holder"></div><div id="written"></div>
    <script>document.write('<embed id="written-embed" type="${Type}" width="100" height="50">');</script>
  </body></html>`,
  '/blank.html': `<!doctype html><html><head>{{SCRIPT}}</head><body></body></html>`,
  '/plain.html': `<!doctype html><html><body>no bridge here</body></html>`,
};

let bridge;
let allowed;
let refused;
let browser;

before(async () => {
  allowed = await pageServer(pages);
  refused = await pageServer(pages);
  bridge = await startBridge([allowed.origin, 'nonsense', 'https://example.test:443/']);
  allowed.bridge = bridge.origin;
  refused.bridge = bridge.origin;
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (bridge) bridge.stop();
  allowed.close();
  refused.close();
});

// Each test's pages close when it ends, passed or not.
let contexts = [];
afterEach(async () => {
  for (const context of contexts) await context.close();
  contexts = [];
});

async function open(path, server = allowed) {
  const context = await browser.newContext();
  contexts.push(context);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') page.errors.push(message.text()); });
  await page.goto(server.origin + path);
  return page;
}

// Waits for what `probe` (run in the page) answers to be truthy.
async function until(page, probe, arg) {
  await page.waitForFunction(probe, arg, { timeout: 10000, polling: 20 });
}

test('--help tells what the bridge does and its options, with status 0; a usage error names itself, with the usage and 2', () => {
  // The arguments | the status | the first line
  const cases = [
    [['--help'], 0, /^usage: npmorvane-bridge /],
    [['-h'], 0, /^usage: npmorvane-bridge /],
    [['--port=47810', '--bogus'], 2, /^npmorvane-bridge: unknown option --bogus$/],
    [['--port=65536'], 2, /^npmorvane-bridge: --port takes a number from 0 to 65535, not 65536$/],
    [['--port=12x'], 2, /^npmorvane-bridge: --port takes a number from 0 to 65535, not 12x$/],
  ];
  for (const [args, status, first] of cases) {
    const run = spawnSync('wine', [process.env.BRIDGE_EXE, ...args], { encoding: 'utf8', timeout: 60000 });
    const lines = run.stdout.replace(/\r/g, '').split('\n');
    assert.equal(run.status, status, `${args.join(' ')}: ${run.stdout}`);
    assert.match(lines[0], first, args.join(' '));
    const usage = lines.slice(lines.indexOf(lines.find((line) => line.startsWith('usage: '))));
    assert.match(usage.join('\n'), /serves the pages of the allowed origins on 127\.0\.0\.1/, args.join(' '));
    for (const option of ['--port=PORT', '--plugins=FOLDER', '--stand-in-control', '--help, -h']) {
      assert.ok(usage.some((line) => line.startsWith(`  ${option} `)), `${args.join(' ')}: ${option}`);
    }
    assert.ok(usage.some((line) => line.startsWith('Exit status: 0')), args.join(' '));
  }
});

test('the settings: entries that are no origin are left out and logged', async () => {
  await bridge.waitFor(/AllowedOrigins: nonsense is no origin/);
  assert.match(await bridge.waitFor(/allowed origins: /), new RegExp(`allowed origins: ${allowed.origin} https://example\\.test$`));
});

test('detection: navigator.plugins and navigator.mimeTypes list the plug-in as the bridge found it', async () => {
  const page = await open('/detect.html');
  const detected = await page.evaluate(() => window.detected);
  assert.deepEqual(page.errors, []);
  assert.deepEqual(detected, {
    name: 'Kelvora', description: 'npMorvane-v-3.1.0.260043', filename: 'npMorvane.dll', version: '1.0.0.1',
    types: 1, type: Type, byPlugin: true, listed: true,
  });
  await page.context().close();
});

test('embeddings from markup, <object> with <param>, document.write, appendChild and innerHTML', async () => {
  const page = await open('/embed.html');
  const made = await page.evaluate(() => {
    const added = document.createElement('embed');
    added.type = 'application/grid-plugin-version-1.0.0.1';
    added.id = 'appended';
    document.getElementById('holder').appendChild(added);
    const appendedAtOnce = typeof added.MoveAxes;
    document.getElementById('written').innerHTML = '<embed id="inner" type="application/grid-plugin-version-1.0.0.1">';
    const ids = ['markup', 'object', 'written-embed', 'appended', 'inner'];
    return {
      appendedAtOnce,
      members: ids.map((id) => typeof document.getElementById(id).MoveAxes),
      calls: ids.map((id) => npmorvane.standIn(document.getElementById(id)).calls().slice(0, 2).map((c) => c.description)),
      same: document.getElementById('markup').MoveAxes === document.getElementById('markup').MoveAxes,
      missing: document.getElementById('markup').NoSuchMember,
      has: 'SetUI' in document.getElementById('markup'),
      dom: document.getElementById('markup').getAttribute('width'),
    };
  });
  assert.equal(made.appendedAtOnce, 'function');
  assert.deepEqual(made.members, ['function', 'function', 'function', 'function', 'function']);
  for (const calls of made.calls) {
    assert.equal(calls[0], 'GetKelvoraModule()');
    assert.match(calls[1], /^AttachWindow\(window/);
  }
  assert.equal(made.same, true);
  assert.equal(made.missing, undefined);
  assert.equal(made.has, true);
  assert.equal(made.dom, '480');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('members with right and wrong values: the answers and refusals a browser gives', async () => {
  const page = await open('/embed.html');
  const seen = await page.evaluate((CallError) => {
    const plugin = document.getElementById('markup');
    const control = npmorvane.standIn(plugin);
    control.reset();
    const refused = (call) => { try { call(); return 'answered'; } catch (e) { return e.message === CallError ? 'refused' : e.message; } };
    const answers = {
      move: plugin.MoveAxes(3),
      fraction: plugin.MoveAxes(-5.7),
      wrapped: plugin.MoveAxes(4294967298.5),
      selection: plugin.SetSelectionByTime(28800, true, 36000),
      text: plugin.SetUI('<ui name="Zoë 🎞"/>'),
      offered: plugin.EnableBackUpTimeSelect(1, true),
      show: plugin.ShowSecAxes(true),
      protocol: plugin.setProtolForWeb('rtsp'),
      wrongCase: plugin.SetProtolForWeb,
      textForNumber: refused(() => plugin.MoveAxes('5')),
      tooFew: refused(() => plugin.EnlargeAxes(2)),
      nullFlag: refused(() => plugin.ShowSecAxes(null)),
      numberForFlag: refused(() => plugin.ShowSecAxes(1)),
    };
    control.setAnswer('EnableBackUpTimeSelect', false);
    answers.declined = plugin.EnableBackUpTimeSelect(1, true);
    answers.calls = control.calls().map((c) => c.description);
    return answers;
  }, CallError);
  assert.deepEqual(seen, {
    move: false, fraction: false, wrapped: false, selection: false, text: false, offered: true, show: true,
    protocol: true, wrongCase: undefined, textForNumber: 'refused', tooFew: 'refused', nullFlag: 'refused',
    numberForFlag: 'refused', declined: false,
    calls: ['MoveAxes(3)', 'MoveAxes(-5)', 'MoveAxes(2)', 'SetSelectionByTime(28800, true, 36000)',
      'SetUI("<ui name=\\x22Zo\\xc3\\xab \\xf0\\x9f\\x8e\\x9e\\x22/>")', 'EnableBackUpTimeSelect(1, true)',
      'ShowSecAxes(true)', 'SetProtolForWeb("rtsp")', 'EnableBackUpTimeSelect(1, true)'],
  });
  await page.context().close();
});

test('events: the four callbacks in order with their texts, after the call that caused them', async () => {
  const page = await open('/embed.html');
  await page.evaluate(() => {
    const plugin = document.getElementById('markup');
    window.events = [];
    plugin.AddEventListener('OnOpenNetPlayByTime', (channel, time) => events.push(['open', channel, time]));
    plugin.AddEventListener('BackUpBeginTimeChanged', (begin, channel) => events.push(['begin', begin, channel]));
    plugin.AddEventListener('BackUpEndTimeChanged', (end, channel) => events.push(['end', end, channel]));
    plugin.AddEventListener('OnHoldingMouseByTime', (x, y, time) => events.push(['holding', x, y, time]));
    plugin.AddEventListener('onopennetplaybytime', () => events.push(['ignored']));
    const control = npmorvane.standIn(plugin);
    control.openNetPlayByTime(3725, -1);
    control.backUpBeginTimeChanged(4294967295, 2);
    control.backUpEndTimeChanged(33600, 1);
    control.holdingMouseByTime(86400, 12, -7);
    control.postOpenNetPlayByTime(59, 3);
    // Nothing yet: a callback runs after the call that caused its event.
    window.duringTheCall = events.length;
  });
  await until(page, () => window.events.length >= 5);
  assert.equal(await page.evaluate(() => window.duringTheCall), 0);
  assert.deepEqual(await page.evaluate(() => window.events), [
    ['open', -1, '1:2:5'], ['begin', 4294967295, 2], ['end', 33600, 1], ['holding', 12, -7, '24:0:0'], ['open', 3, '0:0:59'],
  ]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a callback calls the plug-in again, and an event it causes comes after it', async () => {
  const page = await open('/embed.html');
  await page.evaluate(() => {
    const plugin = document.getElementById('markup');
    const control = npmorvane.standIn(plugin);
    window.order = [];
    plugin.AddEventListener('OnOpenNetPlayByTime', (channel) => {
      order.push('open ' + channel);
      plugin.MoveAxes(7);
      if (channel === 1) control.backUpBeginTimeChanged(5, 6);
      order.push('open done');
    });
    plugin.AddEventListener('BackUpBeginTimeChanged', (begin) => order.push('begin ' + begin));
    control.reset();
    control.openNetPlayByTime(1, 1);
  });
  await until(page, () => window.order.length >= 3).catch(() => {});
  assert.deepEqual(page.errors, []);
  assert.deepEqual(await page.evaluate(() => window.order), ['open 1', 'open done', 'begin 5']);
  const calls = await page.evaluate(() => npmorvane.standIn(document.getElementById('markup')).calls());
  assert.deepEqual(calls, [{ operation: 'MoveAxes', values: [7], description: 'MoveAxes(7)' }]);
  await page.context().close();
});

// The page host's component.of(element), made without a page: its
// functions, its messages' numbers, and what it refuses before it asks the
// plug-in side anything.
function pageHostComponent() {
  const window = {};
  const realm = { object: (o) => o, fn: (name, f) => f, array: (a) => a, error: (Type, text) => new globalThis[Type](text) };
  const channel = { request: () => { throw new Error('the page host asked its plug-in side'); } };
  componentOfThePageHost.install(window, realm, { channel, embeddings: {}, onPosted() {} });
  return window.component;
}

test('the stand-in is driven as in the page host: the same functions, checks and messages, calls as {operation, values, description}', async () => {
  const host = pageHostComponent();
  const names = Object.keys(host).filter((name) => name !== 'of');
  const messages = Object.fromEntries(names.filter((name) => /^WM_/.test(name)).map((name) => [name, host[name]]));
  // The function | its arguments, each refused before anything is sent.
  const refusals = [
    ['openNetPlayByTime', [1.5, 0]],
    ['openNetPlayByTime', [-1, 0]],
    ['backUpBeginTimeChanged', [4294967296, 0]],
    ['backUpEndTimeChanged', [1, 2147483648]],
    ['postOpenNetPlayByTime', ['3', 1]],
    ['postBackUpBeginTimeChanged', [1]],
    ['holdingMouseByTime', [1, 2]],
    ['holdingMouseByTime', [1, -2147483649, 0]],
    ['send', [undefined, 1, 2]],
    ['post', [0x464, 1, null]],
    ['setAnswer', ['EnableBackUpTimeSelect', 1]],
    ['setAnswer', ['EnableBackUpTimeSelect', null]],
    ['setModuleAvailable', [0]],
  ];
  const expected = refusals.map(([name, args]) => {
    try {
      host[name](...args);
      return 'accepted';
    } catch (error) {
      return `${error.constructor.name}: ${error.message.replace(/^component\./, '')}`;
    }
  });
  assert.ok(expected.every((refusal) => refusal !== 'accepted'), expected.join('\n'));

  const page = await open('/embed.html');
  const seen = await page.evaluate(({ names, refusals }) => {
    const plugin = document.getElementById('markup');
    const control = npmorvane.standIn(plugin);
    const kinds = Object.fromEntries(names.map((name) => [name, typeof control[name]]));
    const refused = refusals.map(([name, args]) => {
      try {
        control[name](...args);
        return 'accepted';
      } catch (error) {
        return `${error.constructor.name}: ${error.message.replace(/^npmorvane\.standIn\(element\)\./, '')}`;
      }
    });
    control.reset();
    const text = 'a "long" text ' + 'x'.repeat(5000);
    plugin.AddRecordInfo(2, text);
    plugin.SetSelectionByTime(100, true, 200);
    plugin.ShowSecAxes(false);
    const calls = control.calls();
    window.events = [];
    plugin.AddEventListener('OnOpenNetPlayByTime', (channel, time) => events.push([channel, time]));
    const answers = {
      sent: control.openNetPlayByTime(3725, -1),
      posted: control.postBackUpEndTimeChanged(1, 2),
      set: control.setAnswer('EnableBackUpTimeSelect', false),
      declined: plugin.EnableBackUpTimeSelect(1, true),
      reset: control.reset(),
      offered: plugin.EnableBackUpTimeSelect(1, true),
    };
    let unknown;
    try { control.setAnswer('MoveAxes', true); } catch (error) { unknown = `${error.constructor.name}: ${error.message}`; }
    return { kinds, refused, calls, text, answers, unknown, messages: names.filter((n) => /^WM_/.test(n)).map((n) => [n, control[n]]) };
  }, { names, refusals });
  assert.deepEqual(Object.keys(seen.kinds), names);
  for (const name of names) assert.equal(seen.kinds[name], typeof host[name], name);
  assert.deepEqual(Object.fromEntries(seen.messages), messages);
  assert.deepEqual(seen.refused, expected);
  assert.deepEqual(seen.calls, [
    { operation: 'AddRecordInfo', values: [2, seen.text], description: `AddRecordInfo(2, "a \\x22long\\x22 text ${'x'.repeat(5000)}")` },
    { operation: 'SetSelectionByTime', values: [100, true, 200], description: 'SetSelectionByTime(100, true, 200)' },
    { operation: 'ShowSecAxes', values: [false], description: 'ShowSecAxes(false)' },
  ]);
  assert.deepEqual(seen.answers, { sent: 1, posted: undefined, set: undefined, declined: false, reset: undefined, offered: true });
  assert.equal(seen.unknown, "RangeError: npmorvane.standIn(element).setAnswer: no bool answer for operation 'MoveAxes'");
  await until(page, () => window.events.length >= 1);
  assert.deepEqual(await page.evaluate(() => window.events), [[-1, '1:2:5']]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('setModuleAvailable(false): the next embedding gets no component, until it is true again', async () => {
  const page = await open('/blank.html');
  const seen = await page.evaluate(() => {
    const embed = (id) => {
      const element = document.createElement('embed');
      element.type = 'application/grid-plugin-version-1.0.0.1';
      element.id = id;
      document.body.appendChild(element);
      return element;
    };
    const first = embed('first');
    const control = npmorvane.standIn(first);
    control.reset();
    control.setModuleAvailable(false);
    const without = embed('without');
    const kept = typeof without.MoveAxes;
    const asked = npmorvane.standIn(without).calls().map((c) => c.description);
    control.setModuleAvailable(true);
    const again = typeof embed('again').MoveAxes;
    return { kept, asked, again };
  });
  assert.equal(seen.kept, 'function', 'an embedding whose window failed keeps its members');
  assert.deepEqual(seen.asked, ['GetKelvoraModule()']);
  assert.equal(seen.again, 'function');
  assert.equal(page.errors.length, 1, page.errors.join('\n'));
  assert.match(page.errors[0], /^npmorvane: NPP_SetWindow answered /);
  await page.context().close();
});

test('removal, resize and leaving reach the plug-in as NPP_Destroy and NPP_SetWindow', async () => {
  const page = await open('/embed.html');
  const seen = await page.evaluate(async () => {
    const plugin = document.getElementById('markup');
    const control = npmorvane.standIn(plugin);
    const other = npmorvane.standIn(document.getElementById('object'));
    control.reset();
    // The script follows the element's attributes and its size, with
    // observers made before this one: once it has seen the new width, so
    // has the script, and a second NPP_SetWindow for it would be there.
    const observed = new Promise((resolve) => new ResizeObserver((entries) => {
      if (entries.some((entry) => entry.contentRect.width === 640)) resolve();
    }).observe(plugin));
    plugin.setAttribute('width', '640');
    await observed;
    const resized = control.calls().map((c) => c.description);
    const before = other.live().components;
    const method = plugin.MoveAxes;
    plugin.remove();
    for (let tries = 0; other.live().components !== before - 1 && tries < 500; tries++) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    let afterRemoval;
    try { method(1); afterRemoval = 'answered'; } catch (e) { afterRemoval = e.message; }
    return { resized, before, after: other.live().components, afterRemoval, gone: plugin.MoveAxes };
  });
  assert.deepEqual(seen.resized, ['ResizeToWindow()']);
  assert.equal(seen.after, seen.before - 1);
  assert.equal(seen.afterRemoval, CallError);
  assert.equal(seen.gone, undefined);
  const from = bridge.lines.length;
  await page.goto(allowed.origin + '/blank.html');
  assert.match(await bridge.waitFor(/closed \(its connection closed\): 2 embeddings destroyed/, { from }), /destroyed/);
  await page.context().close();
});

test('an embedding whose NPP_SetWindow failed keeps its members, and they answer as the plug-in answers', async () => {
  const page = await open('/embed.html');
  const seen = await page.evaluate(async () => {
    const control = npmorvane.standIn(document.getElementById('markup'));
    const outcome = (call) => { try { return ['answered', call()]; } catch (e) { return ['threw', e.message]; } };
    const before = control.live().objects;
    control.setModuleAvailable(false);
    const failed = document.createElement('embed');
    failed.type = 'application/grid-plugin-version-1.0.0.1';
    document.body.appendChild(failed);
    // Reaching for a member makes the embedding at once.
    const kinds = ['AddEventListener', 'MoveAxes', 'SetUI'].map((name) => typeof failed[name]);
    control.setModuleAvailable(true);
    const seen = {
      kinds,
      has: 'SetUI' in failed,
      missing: failed.NoSuchMember,
      listener: outcome(() => failed.AddEventListener('OnOpenNetPlayByTime', () => {})),
      move: outcome(() => failed.MoveAxes(1)),
      other: outcome(() => document.getElementById('markup').MoveAxes(1)),
    };
    failed.remove();
    await new Promise((resolve) => setTimeout(resolve, 50));
    seen.objectsLeft = control.live().objects - before;
    return seen;
  });
  assert.deepEqual(seen, {
    kinds: ['function', 'function', 'function'], has: true, missing: undefined,
    listener: ['threw', CallError], move: ['threw', CallError], other: ['answered', false], objectsLeft: 0,
  });
  assert.ok(page.errors.some((e) => /npmorvane: NPP_SetWindow answered 4/.test(e)), page.errors.join('\n'));
  await page.context().close();
});

// The page API as the script speaks it, from a page's own realm.
async function apiFrom(page, body) {
  return page.evaluate(async ({ origin, body }) => {
    const response = await fetch(origin + '/npmorvane/api', { method: 'POST', body: JSON.stringify(body) });
    return { status: response.status, body: await response.json() };
  }, { origin: bridge.origin, body });
}

// The bridge's resident memory, in bytes: its Windows process is the Linux
// process that Wine started.
function bridgeMemory() {
  const status = fs.readFileSync(`/proc/${bridge.child.pid}/status`, 'utf8');
  return Number(/^VmRSS:\s+(\d+) kB$/m.exec(status)[1]) * 1024;
}

// A page of the API's own: its token, connected as the script connects it,
// and one embedding's object. Run in the page.
async function apiPage(origin) {
  const api = async (body) => {
    const response = await fetch(origin + '/npmorvane/api', { method: 'POST', body: JSON.stringify(body) });
    return { status: response.status, body: await response.json() };
  };
  const token = (await api({ op: 'page' })).body.page;
  window.connection = new WebSocket(origin.replace('http:', 'ws:') + '/npmorvane/events');
  await new Promise((resolve) => { window.connection.onopen = resolve; });
  window.connection.send(token);
  const made = await api({ op: 'new', page: token, width: 10, height: 10, args: [['type', 'application/grid-plugin-version-1.0.0.1']] });
  // Names each of `names` with `has`, six at a time: the statuses, counted.
  window.nameEach = async (names) => {
    const statuses = {};
    let next = 0;
    await Promise.all(Array.from({ length: 6 }, async () => {
      while (next < names.length) {
        const answer = await api({ op: 'has', page: token, object: made.body.object, name: names[next++] });
        statuses[answer.status] = (statuses[answer.status] || 0) + 1;
        if (answer.status !== 200) window.refusal = answer.body;
      }
    }));
    return statuses;
  };
  window.call = (name) => api({ op: 'invoke', page: token, object: made.body.object, name, args: [['i', 1]] });
}

// The other page calls its plug-in all the while: how many calls, and how
// many failed. (A call that reaches the component would grow the stand-in's
// record of its calls, which a registration does not.)
async function callAllTheWhile(page) {
  await page.evaluate(() => {
    const plugin = document.getElementById('markup');
    const listener = () => {};
    window.served = { calls: 0, failed: 0 };
    window.callOnce = () => plugin.AddEventListener('OnOpenNetPlayByTime', listener);
    window.calling = setInterval(() => {
      try { window.callOnce(); window.served.calls++; } catch (e) { window.served.failed++; }
    }, 5);
  });
  return async () => page.evaluate(() => {
    clearInterval(window.calling);
    return window.served;
  });
}

test('the member names a page names go with the page, while another page is served', async () => {
  const other = await open('/embed.html');
  const stopCalling = await callAllTheWhile(other);
  // A page that names 10,000 long names: the bridge's memory while they are
  // named, and once the page has closed (the window thread answers the other
  // page's call after it has closed this one whole).
  const nameAndClose = async (round) => {
    const namer = await open('/blank.html');
    await namer.evaluate(apiPage, bridge.origin);
    const statuses = await namer.evaluate((round) => window.nameEach(Array.from({ length: 10000 },
      (_, i) => `${round}-${i}-${'n'.repeat(1000)}`)), round);
    assert.deepEqual(statuses, { 200: 10000 });
    const named = bridgeMemory();
    const from = bridge.lines.length;
    await namer.context().close();
    await bridge.waitFor(/closed \(its connection closed\): 1 embedding destroyed/, { from });
    await other.evaluate(() => window.callOnce());
    return named;
  };
  // The first page's round grows the bridge's own heap to what such a
  // page's requests need; the second's names must take nothing more.
  await nameAndClose('first');
  const start = bridgeMemory();
  const named = await nameAndClose('second');
  const closed = bridgeMemory();
  const served = await stopCalling();
  assert.ok(named - start > 10 * 1024 * 1024, `the names held ${named - start} bytes`);
  assert.ok(closed - start < 3 * 1024 * 1024, `${closed - start} bytes more after the page closed`);
  assert.equal(served.failed, 0);
  assert.ok(served.calls > 0);
  await other.context().close();
});

test('names beyond a page\'s limit are refused with an answer it reads, and the plug-in\'s own still answer', async () => {
  const page = await open('/blank.html');
  await page.evaluate(apiPage, bridge.origin);
  const from = bridge.lines.length;
  // 16 MiB of names a page: 18 of these, not 19.
  const statuses = await page.evaluate(() => window.nameEach(Array.from({ length: 20 }, (_, i) => String(i).padEnd(900 * 1024, 'x'))));
  assert.deepEqual(statuses, { 200: 18, 429: 2 });
  assert.deepEqual(await page.evaluate(() => window.refusal), { error: 'too many member names' });
  assert.deepEqual(await page.evaluate(() => window.nameEach(['0'.padEnd(900 * 1024, 'x'), 'MoveAxes', 'SetUI'])), { 200: 3 });
  assert.deepEqual(await page.evaluate(() => window.call('MoveAxes')), { status: 200, body: { ok: true, value: ['b', false] } });
  assert.deepEqual(await page.evaluate(() => window.call('NoSuchMember')), { status: 200, body: { ok: false, value: null } });
  assert.deepEqual(await page.evaluate(() => window.call('19'.padEnd(900 * 1024, 'x'))),
    { status: 429, body: { error: 'too many member names' } });
  await bridge.waitFor(/page \d+: refused member names beyond 18 names of 16588800 bytes/, { from });
  await page.context().close();
});

test('a second page can never reach the first one\'s embedding or object', async () => {
  const first = await open('/blank.html');
  const second = await open('/blank.html');
  const a = (await apiFrom(first, { op: 'page' })).body.page;
  const b = (await apiFrom(second, { op: 'page' })).body.page;
  const made = (await apiFrom(first, { op: 'new', page: a, width: 100, height: 50, args: [['type', Type]] })).body;
  assert.match(made.instance, /^[0-9a-f]{32}$/);
  const tries = [
    { op: 'invoke', page: b, object: made.object, name: 'MoveAxes', args: [['i', 1]] },
    { op: 'has', page: b, object: made.object, name: 'MoveAxes' },
    { op: 'destroy', page: b, instance: made.instance },
    { op: 'resize', page: b, instance: made.instance, width: 1, height: 1 },
  ];
  for (const body of tries) assert.equal((await apiFrom(second, body)).status, 404, JSON.stringify(body));
  const answer = await apiFrom(first, { op: 'invoke', page: a, object: made.object, name: 'MoveAxes', args: [['i', 1]] });
  assert.deepEqual(answer, { status: 200, body: { ok: true, value: ['b', false] } });
  await first.context().close();
  await second.context().close();
});

test('a refused origin gets 403 and a log line, for the API and the WebSocket, and its page no plug-in', async () => {
  const from = bridge.lines.length;
  const page = await open('/detect.html', refused);
  assert.equal(await page.evaluate(() => window.detected.listed), false);
  assert.ok(page.errors.some((e) => /did not serve this page/.test(e)), page.errors.join('\n'));
  await bridge.waitFor(new RegExp(`refused the origin ${refused.origin} at /npmorvane/api`), { from });
  const socket = await page.evaluate((address) => new Promise((resolve) => {
    const ws = new WebSocket(address);
    ws.onopen = () => resolve('opened');
    ws.onclose = () => resolve('closed');
  }), `ws://127.0.0.1:${bridge.port}/npmorvane/events`);
  assert.equal(socket, 'closed');
  await bridge.waitFor(new RegExp(`refused the origin ${refused.origin} at /npmorvane/events`), { from });
  await page.context().close();
  const post = (origin) => raw(bridge.port, { method: 'POST', path: '/npmorvane/api', body: '{"op":"page"}',
    headers: { Host: `127.0.0.1:${bridge.port}`, ...(origin ? { Origin: origin } : {}) } });
  for (const origin of [null, 'null', 'http://127.0.0.1', allowed.origin + '.evil.test', 'https://example.test:8443']) {
    assert.equal((await post(origin)).status, 403, String(origin));
  }
  const granted = await post(allowed.origin);
  assert.equal(granted.status, 200);
  assert.equal(granted.headers['access-control-allow-origin'], allowed.origin);
  const preflight = await raw(bridge.port, { method: 'OPTIONS', path: '/npmorvane/api',
    headers: { Host: `127.0.0.1:${bridge.port}`, Origin: refused.origin, 'Access-Control-Request-Method': 'POST' } });
  assert.equal(preflight.status, 403);
});

// The CORS headers of an answer, and Vary.
function corsOf(answer) {
  return Object.fromEntries(Object.entries(answer.headers).filter(([name]) => /^access-control-|^vary$/.test(name)));
}

test('a preflight: an allowed origin gets its CORS headers, and the private network\'s when it asks; any other 403 and none', async () => {
  const preflight = (origin, asks) => raw(bridge.port, { method: 'OPTIONS', path: '/npmorvane/api', headers: {
    Host: `127.0.0.1:${bridge.port}`, ...(origin ? { Origin: origin } : {}), 'Access-Control-Request-Method': 'POST',
    'Access-Control-Request-Headers': 'content-type', ...(asks ? { 'Access-Control-Request-Private-Network': 'true' } : {}),
  } });
  const granted = { 'access-control-allow-origin': allowed.origin, vary: 'Origin', 'access-control-allow-methods': 'POST',
    'access-control-allow-headers': 'Content-Type', 'access-control-max-age': '600' };
  // The origin | whether it asks for the private network | the status | the headers
  const cases = [
    [allowed.origin, false, 204, granted],
    [allowed.origin, true, 204, { ...granted, 'access-control-allow-private-network': 'true' }],
    [refused.origin, false, 403, {}],
    [refused.origin, true, 403, {}],
    ['null', true, 403, {}],
    [undefined, true, 403, {}],
  ];
  for (const [origin, asks, status, headers] of cases) {
    const answer = await preflight(origin, asks);
    assert.deepEqual([answer.status, corsOf(answer)], [status, headers], `${origin}, asking: ${asks}`);
  }
  // Chromium itself sends the preflight of a request that needs one, and
  // takes the bridge's answer for the allowed page only.
  const ask = (page) => page.evaluate((origin) => fetch(origin + '/npmorvane/api', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"op":"page"}',
  }).then((response) => response.status, (error) => error.name), bridge.origin);
  assert.equal(await ask(await open('/plain.html')), 200);
  assert.equal(await ask(await open('/plain.html', refused)), 'TypeError');
});

test('the script goes to a <script src>, which names no origin, and to an allowed origin; any other gets 403 and a log line', async () => {
  const from = bridge.lines.length;
  // The Origin | the status | what it serves
  const cases = [
    [undefined, 200, /^\/\/ npmorvane\.js: /],
    [allowed.origin, 200, /^\/\/ npmorvane\.js: /],
    [refused.origin, 403, /^origin not allowed\n$/],
    ['null', 403, /^origin not allowed\n$/],
    [allowed.origin + '.evil.test', 403, /^origin not allowed\n$/],
  ];
  for (const [origin, status, body] of cases) {
    const answer = await raw(bridge.port, { path: '/npmorvane.js',
      headers: { Host: `127.0.0.1:${bridge.port}`, ...(origin ? { Origin: origin } : {}) } });
    assert.equal(answer.status, status, String(origin));
    assert.match(answer.body, body, String(origin));
  }
  await bridge.waitFor(new RegExp(`refused the script to the origin ${refused.origin}$`), { from });
});

test('a Host other than the bridge\'s own, oversized and malformed requests are refused, and it serves nothing else', async () => {
  const host = `127.0.0.1:${bridge.port}`;
  const get = (headers, path = '/npmorvane.js') => raw(bridge.port, { path, headers });
  assert.equal((await get({ Host: host })).status, 200);
  assert.equal((await get({ Host: `localhost:${bridge.port}` })).status, 200);
  for (const wrong of ['rebound.example.test:' + bridge.port, '127.0.0.1', `127.0.0.1:${bridge.port + 1}`, '']) {
    assert.equal((await get({ Host: wrong })).status, 403, wrong);
  }
  await bridge.waitFor(/refused a request for the host rebound\.example\.test/);
  for (const path of ['/', '/npmorvane.js/../etc', '/npmorvane/', '/favicon.ico']) {
    assert.equal((await get({ Host: host }, path)).status, 404, path);
  }
  const post = (body, extra = {}) => raw(bridge.port, { method: 'POST', path: '/npmorvane/api', body,
    headers: { Host: host, Origin: allowed.origin, ...extra } });
  assert.equal((await post('x'.repeat(2 * 1024 * 1024))).status, 413);
  assert.equal((await post('{}', { 'X-Filler': 'y'.repeat(16 * 1024) })).status, 431);
  const token = JSON.parse((await post('{"op":"page"}')).body).page;
  const { object } = JSON.parse((await post(JSON.stringify({ op: 'new', page: token, width: 10, height: 10,
    args: [['type', Type]] }))).body);
  // The body | the status | the refusal. The page is looked for before its
  // operation, and an object before the call's values.
  const refusals = [
    ['not json', 400, 'the request is no JSON object'],
    ['[]', 400, 'the request is no JSON object'],
    ['{"op":7}', 400, 'the request names no operation'],
    ['{"op":"invoke"}', 400, 'the request names no page'],
    ['{"op":"nothing","page":"x"}', 403, 'no such page'],
    [{ op: 'nothing', page: token }, 400, 'no such operation'],
    [{ op: 'new', page: token }, 400, 'an embedding needs a width, a height and its attributes'],
    [{ op: 'new', page: token, width: -1, height: 5, args: [] }, 400, 'an embedding needs a width, a height and its attributes'],
    [{ op: 'invoke', page: token, object: 'x' }, 400, 'the request names no member'],
    [{ op: 'invoke', page: token, object: 'x', name: 'a', args: [['q']] }, 404, 'no such object'],
    [{ op: 'invoke', page: token, object, name: 'MoveAxes', args: [['q']] }, 400, 'a value of no known kind'],
    [{ op: 'invoke', page: token, object, name: 'MoveAxes', args: [[7]] }, 400, 'a value is a list of its kind and its content'],
  ];
  for (const [body, status, error] of refusals) {
    const text = typeof body === 'string' ? body : JSON.stringify(body);
    const answer = await post(text);
    assert.deepEqual([answer.status, JSON.parse(answer.body)], [status, { error }], text);
  }
  const garbage = await new Promise((resolve) => {
    const socket = net.connect(bridge.port, '127.0.0.1', () => socket.write('GARBAGE \x01\x02 HTTP/9\r\n\r\n'));
    let text = '';
    socket.on('data', (d) => { text += d; });
    socket.on('close', () => resolve(text));
  });
  assert.match(garbage, /^HTTP\/1\.1 400/);
  assert.equal((await get({ Host: host })).status, 200);
});

// One request written as it is, on a connection of its own: all the
// bridge sent until it closed the connection.
function exchange(port, text) {
  return new Promise((resolve) => {
    let answer = '';
    const socket = net.connect(port, '127.0.0.1', () => socket.write(text));
    socket.setEncoding('latin1');
    socket.on('data', (data) => { answer += data; });
    socket.on('error', () => {});
    socket.on('close', () => resolve(answer));
  });
}

test('a request that names its Host, Origin, Content-Length or Transfer-Encoding more than once gets 400', async () => {
  const host = `Host: 127.0.0.1:${bridge.port}`;
  const origin = `Origin: ${allowed.origin}`;
  const body = '{"op":"has","page":"x"}';
  const length = `Content-Length: ${body.length}`;
  const chunks = `${body.length.toString(16)}\r\n${body}\r\n0\r\n\r\n`;
  const script = (...headers) => `GET /npmorvane.js HTTP/1.1\r\n${headers.join('\r\n')}\r\nConnection: close\r\n\r\n`;
  const api = (content, ...headers) =>
    `POST /npmorvane/api HTTP/1.1\r\n${headers.join('\r\n')}\r\nConnection: close\r\n\r\n${content}`;
  // [what, the request, the status it gets]; each field once is answered as usual.
  const cases = [
    ['the script, each field once', script(host), 200],
    ['Host twice', script(host, host), 400],
    ['Host twice, in two cases', script(host, host.toLowerCase()), 400],
    ['the bridge\'s Host, then another', script(host, 'Host: rebound.example.test'), 400],
    ['another Host, then the bridge\'s', script('Host: rebound.example.test', host), 400],
    ['the API, each field once', api(body, host, origin, length), 403],
    ['Origin twice', api(body, host, origin, origin, length), 400],
    ['the allowed Origin, then another', api(body, host, origin, 'Origin: http://evil.example.test', length), 400],
    ['another Origin, then the allowed one', api(body, host, 'Origin: http://evil.example.test', origin, length), 400],
    ['Origin twice, for the script', script(host, origin, origin), 400],
    ['Content-Length twice, the same', api(body, host, origin, length, length), 400],
    ['Content-Length twice, two lengths', api(body, host, origin, length, 'Content-Length: 2'), 400],
    ['the API in chunks, each field once', api(chunks, host, origin, 'Transfer-Encoding: chunked'), 403],
    ['Transfer-Encoding twice, chunked', api(chunks, host, origin, 'Transfer-Encoding: chunked', 'Transfer-Encoding: chunked'), 400],
    ['Transfer-Encoding gzip, then chunked', api(chunks, host, origin, 'Transfer-Encoding: gzip', 'Transfer-Encoding: chunked'), 400],
    ['Content-Length and Transfer-Encoding', api(chunks, host, origin, length, 'Transfer-Encoding: chunked'), 400],
  ];
  for (const [what, request, status] of cases) {
    const answer = await exchange(bridge.port, request);
    assert.equal(Number((/^HTTP\/1\.1 (\d{3}) /.exec(answer) || [])[1]), status, `${what}: ${answer.slice(0, 80)}`);
  }
  await bridge.waitFor(/refused a request with more than one Transfer-Encoding header/);
});

test('only a connection whose request named a live page\'s token stays open after its answer', async () => {
  const host = `127.0.0.1:${bridge.port}`;
  // Each request asks to keep its connection.
  const keep = { Host: host, Connection: 'keep-alive' };
  const post = (body) => raw(bridge.port, { method: 'POST', path: '/npmorvane/api', body: JSON.stringify(body),
    headers: { ...keep, Origin: allowed.origin } });
  const token = JSON.parse((await post({ op: 'page' })).body).page;
  // [what, the answer, whether its connection stays open]
  const cases = [
    ['the script', await raw(bridge.port, { path: '/npmorvane.js', headers: keep }), false],
    ['a path it does not serve', await raw(bridge.port, { path: '/nothing', headers: keep }), false],
    ['a refused origin', await raw(bridge.port, { method: 'POST', path: '/npmorvane/api', body: '{"op":"page"}',
      headers: { ...keep, Origin: refused.origin } }), false],
    ['a new page', await post({ op: 'page' }), false],
    ['a token of no page', await post({ op: 'has', page: 'f'.repeat(32), object: 'x', name: 'y' }), false],
    ['a live page\'s token', await post({ op: 'has', page: token, object: 'x', name: 'y' }), true],
  ];
  for (const [what, answer, open] of cases) {
    assert.ok(answer.status > 0, what);
    assert.equal(answer.headers.connection !== 'close', open, `${what}: Connection ${answer.headers.connection}`);
  }
});

test('idle connections cannot starve a page: 200 of them, and allowed pages still call', async () => {
  const host = `127.0.0.1:${bridge.port}`;
  const first = await open('/embed.html');
  const calls = (page) => page.evaluate(() => {
    const plugin = document.getElementById('markup');
    let answered = 0;
    for (let i = 0; i < 20; i++) {
      try { plugin.MoveAxes(1); answered++; } catch (e) { /* counted below */ }
    }
    return answered;
  });
  assert.equal(await calls(first), 20);
  // Half of them ask for a path every origin may ask for, and would then
  // idle; the other half say nothing at all.
  const sockets = await Promise.all(Array.from({ length: 200 }, (_, i) => new Promise((resolve) => {
    const socket = net.connect(bridge.port, '127.0.0.1');
    socket.asks = i % 2 === 0;
    socket.answer = '';
    socket.setEncoding('latin1');
    socket.gone = new Promise((gone) => socket.on('close', gone));
    socket.on('data', (data) => { socket.answer += data; });
    socket.on('error', () => {});
    socket.on('connect', () => {
      if (socket.asks) socket.write(`GET /nothing HTTP/1.1\r\nHost: ${host}\r\n\r\n`);
      resolve(socket);
    });
  })));
  try {
    assert.equal(await calls(first), 20, 'the page that was calling');
    const second = await open('/embed.html');
    assert.equal(await calls(second), 20, 'a page opened meanwhile');
    assert.deepEqual(second.errors, []);
    // Every one of them is closed by the bridge, whether it was answered
    // (and then told the connection closes) or waited in vain.
    await Promise.all(sockets.map((socket) => socket.gone));
    const answered = sockets.filter((socket) => socket.answer);
    assert.ok(answered.length > 0);
    for (const socket of answered) {
      assert.equal(socket.asks, true);
      assert.match(socket.answer, /^HTTP\/1\.1 404 [^]*\r\nConnection: close\r\n/i);
    }
  } finally {
    for (const socket of sockets) socket.destroy();
  }
  assert.equal(await calls(first), 20);
});

test('limits: embeddings per page, and connections beyond the limit are closed while the bridge goes on', async () => {
  const host = `127.0.0.1:${bridge.port}`;
  const post = (body) => raw(bridge.port, { method: 'POST', path: '/npmorvane/api', body: JSON.stringify(body),
    headers: { Host: host, Origin: allowed.origin } });
  const token = JSON.parse((await post({ op: 'page' })).body).page;
  const statuses = [];
  for (let i = 0; i < 33; i++) statuses.push((await post({ op: 'new', page: token, width: 10, height: 10, args: [] })).status);
  assert.deepEqual(statuses.slice(0, 32), Array(32).fill(200));
  assert.equal(statuses[32], 429);
  // Each connection asks for the script at once and keeps its connection:
  // it is answered, or closed unanswered as one beyond the limit.
  const connections = await Promise.all(Array.from({ length: 150 }, () => new Promise((resolve) => {
    const connection = { answer: '' };
    connection.socket = net.connect(bridge.port, '127.0.0.1',
      () => connection.socket.write(`GET /npmorvane.js HTTP/1.1\r\nHost: ${host}\r\n\r\n`));
    connection.socket.setEncoding('latin1');
    connection.socket.on('data', (data) => {
      connection.answer += data;
      if (/\r\n\r\n/.test(connection.answer)) resolve(connection);
    });
    connection.socket.on('error', () => {});
    connection.socket.on('close', () => resolve(connection));
  })));
  // Those beyond the limit are closed unanswered, and each answered one,
  // carrying no page's token, is closed after its answer to make room.
  const answered = connections.filter((connection) => connection.answer !== '');
  assert.ok(answered.length > 0, `${answered.length} of 150 answered`);
  for (const connection of answered) assert.match(connection.answer, /^HTTP\/1\.1 200 /);
  for (const connection of connections) connection.socket.destroy();
  // Their places free again once the bridge has seen them closed.
  let script;
  for (let tries = 0; tries < 500; tries++) {
    script = await raw(bridge.port, { path: '/npmorvane.js', headers: { Host: host } });
    if (script.status !== 0) break;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.equal(script.status, 200);
  // Its connection never came: the page goes, with its embeddings.
  await bridge.waitFor(/closed \(its connection never came\): 32 embeddings destroyed/, { seconds: 15 });
});

test('a page closed in the middle of its calls: its embeddings are destroyed and nothing is kept', async () => {
  // What other tests' pages still hold, as the bridge last told it.
  const told = bridge.lines.filter((line) => / live: /.test(line)).pop();
  const before = told ? told.replace(/^.* live: /, '') : '0 pages, 0 objects, 0 NPN_MemAlloc blocks, 0 components';
  const page = await open('/embed.html');
  // The page is in the middle of its calls once the browser has sent a few.
  let sent = 0;
  const calling = new Promise((resolve) => page.on('request', (request) => {
    if (/"name":"SetUI","args"/.test(request.postData() || '') && ++sent === 3) resolve();
  }));
  await page.evaluate(() => {
    const plugin = document.getElementById('markup');
    plugin.AddEventListener('OnOpenNetPlayByTime', () => {});
    const text = 'x'.repeat(200000);
    setTimeout(function calls() {
      for (let i = 0; i < 1000; i++) plugin.SetUI(text);
    }, 0);
  });
  await calling;
  const from = bridge.lines.length;
  await page.context().close();
  const line = await bridge.waitFor(/closed \(its connection closed\)/, { from });
  assert.ok(line.endsWith(`: 3 embeddings destroyed; live: ${before}`), line);
});
