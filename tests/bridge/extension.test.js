'use strict';
// An unchanged page through the browser extension: the real-site style page
// of the page tests, with no script line of the bridge's, in headless
// Chromium with the extension loaded, the bridge under Wine on a screen of
// its own (tests/bridge/with-screen.sh) at its default port, which is where
// the extension finds it.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { startBridge } = require('./harness');

const root = path.resolve(__dirname, '../..');
const extension = process.env.EXTENSION_DIR;
const DefaultPort = 47810;
const Even = [0x10, 0x20, 0x40];
const Mark = [0xff, 0x30, 0x30];
// The files the page reaches, as the project has them.
const files = {
  '/tests/pages/real/intranet.html': 'text/html; charset=utf-8',
  '/node_modules/jquery/dist/jquery.js': 'text/javascript',
};

let server;
let unlisted;
let bridge;
let context;
let userData;

function serve() {
  return new Promise((resolve) => {
    const made = http.createServer((request, response) => {
      const type = files[request.url];
      if (!type) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': type });
      response.end(fs.readFileSync(path.join(root, request.url)));
    });
    made.listen(0, '127.0.0.1', () => {
      made.origin = `http://127.0.0.1:${made.address().port}`;
      resolve(made);
    });
  });
}

before(async () => {
  if (!extension) throw new Error('EXTENSION_DIR names no extension');
  server = await serve();
  unlisted = await serve();
  bridge = await startBridge([server.origin, unlisted.origin], { port: DefaultPort });
  userData = fs.mkdtempSync(path.join(os.tmpdir(), 'npmorvane-extension-'));
  const exe = ['chromium', 'chromium-browser'].map((name) => (process.env.PATH || '').split(path.delimiter)
    .map((folder) => path.join(folder, name))).flat().find((file) => fs.existsSync(file));
  context = await chromium.launchPersistentContext(userData, {
    executablePath: exe, headless: true, ignoreDefaultArgs: ['--disable-extensions'],
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', `--disable-extensions-except=${extension}`, `--load-extension=${extension}`],
  });
  const worker = context.serviceWorkers()[0] || await context.waitForEvent('serviceworker');
  // What an administrator's policy would list: only the first server.
  const used = await worker.evaluate((origins) => self.useOrigins(origins), [server.origin, 'ftp://nonsense', 'no origin']);
  assert.deepEqual(used, [server.origin]);
});

after(async () => {
  if (context) await context.close();
  if (userData) fs.rmSync(userData, { recursive: true, force: true });
  if (bridge) bridge.stop();
  if (server) server.close();
  if (unlisted) unlisted.close();
});

test('the real-site style page, unchanged, detects and embeds the viewer, calls it and shows it', async () => {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.origin}/tests/pages/real/intranet.html`);
  await page.waitForFunction(() => document.getElementById('notice').textContent === 'Viewer ready');
  await page.fill('#channel', '3');
  await page.fill('#time', '2024-05-01 10:30:00');
  await page.click('#play');
  const calls = await page.evaluate(() => npmorvane.standIn(document.getElementById('timeline')).calls()
    .map((call) => call.description));
  assert.ok(calls.includes('SetNetPlayTime("2024-05-01 10:30:00", 3)'), calls.join('; '));
  // SetNetPlayTime answers false even when it succeeds (only a failed call throws).
  assert.equal(await page.locator('#log li').last().textContent(), 'asked to play: false');

  // The viewer is drawn over its box, and takes a click.
  const box = await page.locator('#timeline').boundingBox();
  const shown = (x, y, colour) => page.waitForFunction(({ x, y, colour }) => {
    const view = npmorvane.standIn(document.getElementById('timeline')).view();
    const seen = view && view.canvas.getContext('2d').getImageData(x, y, 1, 1).data;
    return seen && seen[0] === colour[0] && seen[1] === colour[1] && seen[2] === colour[2];
  }, { x, y, colour }, { timeout: 10000, polling: 20 });
  await shown(400, 60, Even);
  await page.mouse.click(box.x + 200.5, box.y + 40.5);
  await shown(200, 40, Mark);
  assert.deepEqual(errors, []);
  await page.close();
});

test('an origin the settings do not list gets nothing of the extension', async () => {
  const page = await context.newPage();
  await page.goto(`${unlisted.origin}/tests/pages/real/intranet.html`);
  await page.waitForFunction(() => document.getElementById('notice').textContent !== '');
  assert.equal(await page.textContent('#notice'), 'Please install the viewer.');
  assert.equal(await page.evaluate(() => typeof window.npmorvane), 'undefined');
  await page.close();
});
