'use strict';
// What the bridge's tests run: the bridge under Wine with the stand-in
// component, the test pages served from 127.0.0.1 ports of their own (one
// allowed by the bridge's AllowedOrigins setting, one not), and Debian's
// Chromium, headless, driven by playwright-core.
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');

const ScriptLine = (bridge) => `<script src="${bridge}/npmorvane.js"></script>`;

// Serves the pages of `pages` (path -> HTML, where {{SCRIPT}} is the
// bridge's script line and {{BRIDGE}} its address) on a free port. The
// bridge is started with the server's origin allowed, so its address is set
// afterwards, as `server.bridge`.
async function pageServer(pages) {
  const server = http.createServer((request, response) => {
    const page = pages[request.url.split('?')[0]];
    if (request.url === '/favicon.ico') {
      response.writeHead(204);
      response.end();
      return;
    }
    if (page === undefined) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(page.replaceAll('{{SCRIPT}}', ScriptLine(server.bridge)).replaceAll('{{BRIDGE}}', server.bridge));
  });
  server.bridge = '';
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.origin = `http://127.0.0.1:${server.address().port}`;
  return server;
}

function findChromium() {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(folder, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no chromium on PATH (script/bootstrap installs Debian\'s)');
}

async function launchChromium() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox does not start as root; the project's users are not root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// The bridge's output, line by line, and a wait for a line that matches.
class BridgeProcess {
  constructor(child) {
    this.child = child;
    this.lines = [];
    this.waiters = [];
    let rest = '';
    child.stdout.on('data', (data) => {
      rest += data;
      let end;
      while ((end = rest.indexOf('\n')) >= 0) {
        const line = rest.slice(0, end).replace(/\r$/, '');
        rest = rest.slice(end + 1);
        this.lines.push(line);
        if (process.env.BRIDGE_SHOW_LOG) console.error(line);
        this.waiters = this.waiters.filter((waiter) => !waiter.check());
      }
    });
    child.stderr.resume();
  }

  // The first line from `from` on that matches; throws after `seconds`.
  waitFor(pattern, { from = 0, seconds = 20 } = {}) {
    return new Promise((resolve, reject) => {
      const waiter = {
        check: () => {
          const line = this.lines.slice(from).find((l) => pattern.test(l));
          if (line === undefined) return false;
          clearTimeout(waiter.timer);
          resolve(line);
          return true;
        },
      };
      if (waiter.check()) return;
      waiter.timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`the bridge printed no line matching ${pattern}; it printed:\n${this.lines.join('\n')}`));
      }, seconds * 1000);
      this.waiters.push(waiter);
    });
  }

  stop() {
    this.child.kill('SIGKILL');
  }
}

// The bridge on a free port (or `port`), allowing only `origins` (written to its
// setting in the run's own Wine prefix), and the limit settings of `limits`
// (a setting -> its REG_DWORD), which are taken away again once the bridge has
// read them, so that the next bridge of the run keeps its own limits.
async function startBridge(origins, { port = 0, limits = {} } = {}) {
  const exe = process.env.BRIDGE_EXE;
  if (!exe) throw new Error('BRIDGE_EXE names no bridge');
  const key = 'HKCU\\Software\\npMorvane\\Bridge';
  const reg = (...args) => execFileSync('wine', ['reg', ...args, '/f'], { stdio: 'ignore' });
  reg('add', key, '/v', 'AllowedOrigins', '/t', 'REG_MULTI_SZ', '/d', origins.join('\\0'));
  for (const [setting, value] of Object.entries(limits)) reg('add', key, '/v', setting, '/t', 'REG_DWORD', '/d', String(value));
  const child = spawn('wine', [exe, `--port=${port}`, '--stand-in-control'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const bridge = new BridgeProcess(child);
  const line = await bridge.waitFor(/listening on http:\/\/127\.0\.0\.1:\d+/, { seconds: 60 });
  for (const setting of Object.keys(limits)) reg('delete', key, '/v', setting);
  bridge.port = Number(/127\.0\.0\.1:(\d+)/.exec(line)[1]);
  bridge.origin = `http://127.0.0.1:${bridge.port}`;
  return bridge;
}

// A raw HTTP request to the bridge, with the headers given as they are:
// { status, headers, body }; status 0 when the bridge closed the connection.
function raw(port, { method = 'GET', path: target = '/', headers = {}, body } = {}) {
  return new Promise((resolve) => {
    const request = http.request({ host: '127.0.0.1', port, method, path: target, headers, setHost: false, agent: false },
      (response) => {
        let text = '';
        response.setEncoding('utf8');
        response.on('data', (d) => { text += d; });
        response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: text }));
      });
    request.on('error', () => resolve({ status: 0, headers: {}, body: '' }));
    if (body !== undefined) request.write(body);
    request.end();
  });
}

module.exports = { pageServer, launchChromium, startBridge, raw, ScriptLine };
