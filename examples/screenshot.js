'use strict';
// The example page as a person sees it: examples/timeline.html, with the
// bridge's script line, through the bridge under Wine in headless Chromium,
// and a screenshot of it once the control is drawn. script/demo runs it on
// a screen of its own (tests/bridge/with-screen.sh):
//   node examples/screenshot.js OUT.png
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { launchChromium, startBridge, ScriptLine } = require('../tests/bridge/harness');

const here = __dirname;
const out = path.resolve(process.argv[2] || 'timeline.png');

function serve(bridgeOrigin) {
  const files = {
    '/timeline.html': ['text/html; charset=utf-8', (text) => text.replace('<head>', `<head>\n${ScriptLine(bridgeOrigin)}`)],
    '/recordings.js': ['text/javascript', (text) => text],
  };
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const file = files[request.url];
      if (!file) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': file[0] });
      response.end(file[1](fs.readFileSync(path.join(here, request.url), 'utf8')));
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

async function main() {
  // The page's origin is known only once it listens; the bridge allows it.
  const placeholder = await serve('');
  const origin = `http://127.0.0.1:${placeholder.address().port}`;
  const bridge = await startBridge([origin]);
  placeholder.close();
  const server = await serve(bridge.origin);
  await new Promise((resolve) => server.close(resolve));
  server.listen(Number(origin.split(':')[2]), '127.0.0.1');
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 880, height: 330 } });
    await page.goto(`${origin}/timeline.html`);
    // Drawn: both embeddings' canvases have had a frame since the page's
    // load handler set their axes.
    await page.waitForFunction(() => ['timeline', 'overview'].every((id) => {
      const view = npmorvane.standIn(document.getElementById(id)).view();
      return view && view.drawn > 0;
    }), undefined, { timeout: 20000 });
    await page.waitForTimeout(300);
    await page.screenshot({ path: out });
    console.log(`script/demo: the example page through the bridge, as a person sees it: ${out}`);
  } finally {
    await browser.close();
    bridge.stop();
    server.close();
  }
}

main().catch((error) => {
  console.error(`script/demo: no screenshot: ${error.message}`);
  process.exit(1);
});
