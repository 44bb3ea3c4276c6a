'use strict';
// The bridge's limits, each reached at once: every test starts a bridge of
// its own whose setting lowers one limit, in a Wine run of its own
// (tests/bridge/own-wine-run.sh), whose registry no other test's bridge
// reads.
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const net = require('node:net');
const { pageServer, launchChromium, startBridge } = require('./harness');

const Type = 'application/grid-plugin-version-1.0.0.1';

const pages = {
  '/viewer.html': `<!doctype html><html><head>{{SCRIPT}}</head><body>
    <embed id="viewer" type="${Type}" width="200" height="50">
    <script>window.listed = Array.prototype.some.call(navigator.plugins, function (p) { return p.name === 'Kelvora'; });</script>
  </body></html>`,
  '/plain.html': '<!doctype html><html><body>no bridge here</body></html>',
};

let server;
let browser;
let bridge;

before(async () => {
  server = await pageServer(pages);
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  server.close();
});

// Each test's pages close, and its bridge stops, when it ends.
let contexts = [];
afterEach(async () => {
  for (const context of contexts) await context.close();
  contexts = [];
  if (bridge) bridge.stop();
  bridge = undefined;
});

async function startWith(limits) {
  bridge = await startBridge([server.origin], { limits });
  server.bridge = bridge.origin;
}

async function open(path) {
  const context = await browser.newContext();
  contexts.push(context);
  const page = await context.newPage();
  // The page's errors and what the bridge's script tells (the browser's own
  // line for each refused request aside).
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => { if (/^npmorvane: /.test(message.text())) page.errors.push(message.text()); });
  await page.goto(server.origin + path);
  return page;
}

test('a setting that would not lower a limit is left out, and the bridge logs it with the limit it keeps', async () => {
  await startWith({ MaxPages: 64, MaxRequestsPerSecond: 5000, MaxRequestSeconds: 31 });
  for (const line of [
    'MaxPages 64 would not lower the pages from 64; left out',
    'MaxRequestsPerSecond 5000 would not lower a page\'s requests a second from 2000; left out',
    'MaxRequestSeconds 31 would not lower the seconds a connection has for its next request from 30; left out',
  ]) {
    assert.equal(await bridge.waitFor(new RegExp(line.replace(/[().]/g, '\\$&'))), `bridge: ${line}`);
  }
});

test('pages beyond the limit are refused (503, and a log line) until a page has gone', async () => {
  await startWith({ MaxPages: 2 });
  await bridge.waitFor(/^bridge: MaxPages lowers the pages from \d+ to 2$/);
  const first = await open('/viewer.html');
  const second = await open('/viewer.html');
  const from = bridge.lines.length;
  const third = await open('/viewer.html');
  assert.deepEqual(await Promise.all([first, second, third].map((page) => page.evaluate(() => window.listed))),
    [true, true, false]);
  assert.deepEqual(third.errors, [`npmorvane: the bridge at ${bridge.origin} did not serve this page (status 503)`]);
  await bridge.waitFor(new RegExp(`refused a page of ${server.origin}: already 2 pages`), { from });

  // The first page's connection has come once its event has: its closing is what frees its place.
  await first.evaluate(() => {
    const viewer = document.getElementById('viewer');
    viewer.AddEventListener('OnOpenNetPlayByTime', () => { window.connected = true; });
    npmorvane.standIn(viewer).openNetPlayByTime(1, 1);
  });
  await first.waitForFunction(() => window.connected === true, null, { timeout: 10000, polling: 20 });
  const closed = bridge.lines.length;
  await first.context().close();
  await bridge.waitFor(/closed \(its connection closed\): 1 embedding destroyed; live: 1 pages/, { from: closed });
  const fourth = await open('/viewer.html');
  assert.equal(await fourth.evaluate(() => window.listed), true);
  assert.deepEqual(fourth.errors, []);
});

test('a page past its rate gets 429 while another page is served, and is served again once its rate allows', async () => {
  await startWith({ MaxRequestsPerSecond: 1 });
  await bridge.waitFor(/^bridge: MaxRequestsPerSecond lowers a page's requests a second from \d+ to 1$/);
  const page = await open('/plain.html');
  const seen = await page.evaluate(async (origin) => {
    const api = async (body) => {
      const response = await fetch(origin + '/npmorvane/api', { method: 'POST', body: JSON.stringify(body) });
      return { status: response.status, body: await response.json() };
    };
    // A page of the API's own, connected as the script connects it.
    const connected = async () => {
      const token = (await api({ op: 'page' })).body.page;
      const socket = new WebSocket(origin.replace('http:', 'ws:') + '/npmorvane/events');
      await new Promise((resolve) => { socket.onopen = resolve; });
      socket.send(token);
      return token;
    };
    // A request that the rate lets through is answered as any: the page has
    // no such object. Read at all, an answer carried the page's CORS headers.
    const ask = (token) => api({ op: 'has', page: token, object: 'none', name: 'MoveAxes' });
    // The page's rate counts from its start, so the test's clock from
    // before it bounds what the bridge's own clock can have let through.
    const started = performance.now();
    const limited = await connected();
    const burst = await Promise.all(Array.from({ length: 20 }, () => ask(limited)));
    const seconds = (performance.now() - started) / 1000;
    const other = await ask(await connected());
    let again;
    for (let tries = 0; tries < 100; tries++) {
      again = await ask(limited);
      if (again.status !== 429) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return { burst, seconds, other, again };
  }, bridge.origin);
  const served = { status: 404, body: { error: 'no such object' } };
  const refused = { status: 429, body: { error: 'too many requests' } };
  const answered = seen.burst.filter((answer) => answer.status !== 429);
  // Two at once (the rate's burst is two seconds' worth), one more each second.
  assert.ok(answered.length >= 2 && answered.length <= 2 + seen.seconds,
    `${answered.length} of 20 served in ${seen.seconds} s`);
  assert.deepEqual(answered, Array(answered.length).fill(served));
  assert.deepEqual(seen.burst.filter((answer) => answer.status === 429), Array(20 - answered.length).fill(refused));
  assert.deepEqual(seen.other, served);
  assert.deepEqual(seen.again, served);
});

// Opens a connection, writes `start` and then `trickle` each tenth of a
// second until the bridge closes the connection: what it answered before
// it did, and whether it did within a hundred tenths (ten times the limit).
function closedByBridge(port, start, trickle) {
  return new Promise((resolve) => {
    let answer = '';
    let ticks = 0;
    const socket = net.connect(port, '127.0.0.1', () => socket.write(start));
    socket.setEncoding('latin1');
    socket.on('data', (data) => { answer += data; });
    socket.on('error', () => {});
    const ticker = setInterval(() => {
      if (++ticks > 100) {
        clearInterval(ticker);
        socket.removeAllListeners('close');
        socket.destroy();
        resolve({ closed: false, answer });
      } else if (trickle && !socket.connecting && socket.writable) {
        socket.write(trickle);
      }
    }, 100);
    socket.on('close', () => {
      clearInterval(ticker);
      resolve({ closed: true, answer });
    });
  });
}

test('a connection whose next request has not come whole within the limit is closed, idle or trickling', async () => {
  await startWith({ MaxRequestSeconds: 1 });
  await bridge.waitFor(/^bridge: MaxRequestSeconds lowers the seconds a connection has for its next request from \d+ to 1$/);
  const head = `POST /npmorvane/api HTTP/1.1\r\nHost: 127.0.0.1:${bridge.port}\r\nOrigin: ${server.origin}\r\n`;
  const whole = `${head}Content-Length: 13\r\n\r\n{"op":"page"}`;
  // What | what is written at once | what trickles then, a byte at a time ('' none) | the statuses answered
  const cases = [
    ['nothing', '', '', []],
    ['a header that trickles', `${head}X-Slow: `, 'a', []],
    ['a body that trickles', `${head}Content-Length: 1000\r\n\r\n`, 'x', []],
    ['a request answered, then nothing', whole, '', ['200']],
    ['a request answered, then a header that trickles', `${whole}${head}X-Slow: `, 'a', ['200']],
  ];
  const seen = await Promise.all(cases.map(([, start, trickle]) => closedByBridge(bridge.port, start, trickle)));
  cases.forEach(([what, , , statuses], i) => {
    assert.equal(seen[i].closed, true, `${what}: the connection is still open`);
    assert.deepEqual([...seen[i].answer.matchAll(/HTTP\/1\.1 (\d{3}) /g)].map((match) => match[1]), statuses, what);
  });
});
