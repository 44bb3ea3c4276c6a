'use strict';
// The bridge's costs as a page sees them in headless Chromium, the bridge
// under Wine: a member call (a synchronous request through the bridge to the
// plug-in and back) beside its floor, the same synchronous request from the
// same page to a trivial Node.js server of another origin, as the bridge is;
// and an event, the time from the end of the call that caused it to its
// callback's start. Calls and floor requests alternate, so that both see the
// machine alike, and the page is cross-origin isolated, so that its clock
// counts microseconds rather than tenths of a millisecond. Prints one line:
//   bridge call_median_ms A call_p90_ms B floor_median_ms F event_median_ms E
const http = require('node:http');
const { pageServer, launchChromium, startBridge } = require('../../tests/bridge/harness');

const Type = 'application/grid-plugin-version-1.0.0.1';
const page = `<!doctype html><html><head>{{SCRIPT}}</head><body>
  <embed id="timeline" type="${Type}" width="480" height="120"></body></html>`;

// Answers every request at once, to any origin.
async function floorServer() {
  const floor = http.createServer((request, response) => {
    request.resume();
    request.on('end', () => {
      response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': request.headers.origin || '*', Vary: 'Origin' });
      response.end('{"ok":true,"value":["v"]}');
    });
  });
  await new Promise((resolve) => floor.listen(0, '127.0.0.1', resolve));
  floor.origin = `http://127.0.0.1:${floor.address().port}`;
  return floor;
}

async function main() {
  const server = await pageServer({ '/bench.html': page });
  const floor = await floorServer();
  const bridge = await startBridge([server.origin]);
  server.bridge = bridge.origin;
  server.prependListener('request', (request, response) => {
    response.setHeader('Cross-Origin-Opener-Policy', 'same-origin');
    response.setHeader('Cross-Origin-Embedder-Policy', 'credentialless');
  });
  const browser = await launchChromium();
  try {
    const tab = await browser.newPage();
    await tab.goto(server.origin + '/bench.html');
    const figures = await tab.evaluate(async ([rounds, floorAt]) => {
      if (!crossOriginIsolated) throw new Error('the bench page is not cross-origin isolated');
      const plugin = document.getElementById('timeline');
      const control = npmorvane.standIn(plugin);
      const median = (list) => list.slice().sort((a, b) => a - b)[Math.floor(list.length / 2)];
      const p90 = (list) => list.slice().sort((a, b) => a - b)[Math.floor(list.length * 0.9)];
      const body = JSON.stringify({ op: 'invoke', page: 'x'.repeat(32), object: 'y'.repeat(32), name: 'MoveAxes', args: [['i', 3]] });
      const floorRequest = () => {
        const xhr = new XMLHttpRequest();
        xhr.open('POST', floorAt + '/floor', false);
        xhr.send(body);
      };
      const calls = [];
      const floor = [];
      const timed = (call, list) => {
        const start = performance.now();
        call();
        list.push(performance.now() - start);
      };
      for (let i = 0; i < 20; i++) {
        plugin.MoveAxes(3);
        floorRequest();
      }
      for (let i = 0; i < rounds; i++) {
        timed(() => plugin.MoveAxes(3), calls);
        timed(floorRequest, floor);
      }
      const events = [];
      for (let i = 0; i < rounds / 2; i++) {
        await new Promise((resolve) => {
          let sent;
          plugin.AddEventListener('OnOpenNetPlayByTime', () => {
            events.push(performance.now() - sent);
            resolve();
          });
          control.openNetPlayByTime(3725, 1);
          sent = performance.now();
        });
      }
      return { callMedian: median(calls), callP90: p90(calls), floorMedian: median(floor), eventMedian: median(events) };
    }, [300, floor.origin]);
    const ms = (value) => value.toFixed(2);
    console.log(`bridge call_median_ms ${ms(figures.callMedian)} call_p90_ms ${ms(figures.callP90)} ` +
      `floor_median_ms ${ms(figures.floorMedian)} event_median_ms ${ms(figures.eventMedian)}`);
  } finally {
    await browser.close();
    bridge.stop();
    server.close();
    floor.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
