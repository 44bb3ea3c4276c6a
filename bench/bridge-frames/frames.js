'use strict';
// The bridge's frames, in headless Chromium with the bridge under Wine on a
// screen of its own (script/bench runs it through tests/bridge/with-screen.sh):
//   - fps: a 720x120 control that changes every frame (at each of the page's
//     frames the page clicks it at a new place, so the stand-in moves its
//     mark), frames drawn per second over three seconds;
//   - click_to_frame_median_ms: from a real click on the canvas to the frame
//     that shows its mark drawn, the median of 30;
//   - idle_cpu_percent: the bridge's processor time while the page stays
//     open and the control idle, over five seconds.
// Prints one line: bridge_frames fps F click_to_frame_median_ms C idle_cpu_percent I
const fs = require('node:fs');
const { pageServer, launchChromium, startBridge } = require('../../tests/bridge/harness');

const Type = 'application/grid-plugin-version-1.0.0.1';
const page = `<!doctype html><html><head>{{SCRIPT}}<style>body { margin: 0; }</style></head>
  <body><embed id="control" type="${Type}" width="720" height="120"></body></html>`;

function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

async function main() {
  const server = await pageServer({ '/': page });
  const bridge = await startBridge([server.origin]);
  server.bridge = bridge.origin;
  const browser = await launchChromium();
  try {
    const tab = await browser.newPage({ viewport: { width: 800, height: 200 } });
    await tab.goto(`${server.origin}/`);
    await tab.waitForFunction(() => npmorvane.standIn(document.getElementById('control')).view().drawn > 0);

    const fps = await tab.evaluate(() => new Promise((resolve) => {
      const view = npmorvane.standIn(document.getElementById('control')).view();
      const canvas = view.canvas;
      const box = canvas.getBoundingClientRect();
      let x = 10;
      const started = performance.now();
      const first = view.drawn;
      function click() {
        x = x >= 700 ? 10 : x + 7;
        const at = { clientX: box.left + x, clientY: box.top + 60, button: 0, buttons: 1, pointerId: 1, bubbles: true };
        canvas.dispatchEvent(new PointerEvent('pointerdown', at));
        canvas.dispatchEvent(new PointerEvent('pointerup', { ...at, buttons: 0 }));
      }
      function frame() {
        const now = npmorvane.standIn(document.getElementById('control')).view().drawn;
        click();
        if (performance.now() - started < 3000) requestAnimationFrame(frame);
        else resolve((now - first) / ((performance.now() - started) / 1000));
      }
      click();
      requestAnimationFrame(frame);
    }));

    const box = await tab.locator('canvas').count().then(() => tab.evaluate(() => {
      const b = document.getElementById('control').getBoundingClientRect();
      return { x: b.left, y: b.top };
    }));
    const delays = [];
    for (let i = 0; i < 30; i++) {
      const x = 20 + (i * 97) % 680;
      const y = 20 + (i * 31) % 80;
      await tab.evaluate(({ x, y }) => {
        const { canvas } = npmorvane.standIn(document.getElementById('control')).view();
        window.clicked = new Promise((resolve) => {
          canvas.addEventListener('pointerdown', () => {
            const from = performance.now();
            const context = canvas.getContext('2d');
            (function look() {
              const seen = context.getImageData(x, y, 1, 1).data;
              if (seen[0] === 0xff && seen[1] === 0x30 && seen[2] === 0x30) resolve(performance.now() - from);
              else setTimeout(look, 1);
            })();
          }, { once: true });
        });
      }, { x, y });
      await tab.mouse.click(box.x + x + 0.5, box.y + y + 0.5);
      delays.push(await tab.evaluate(() => window.clicked));
    }
    delays.sort((a, b) => a - b);
    const median = delays[Math.floor(delays.length / 2)];

    await new Promise((resolve) => setTimeout(resolve, 1000));
    // `wine` ends in an exec of the program's own process.
    const pid = bridge.child.pid;
    if (!/wine/.test(fs.readlinkSync(`/proc/${pid}/exe`))) throw new Error('the bridge\'s process is no Wine program');
    const busy = cpuSeconds(pid);
    const before = cpuSeconds(pid);
    await new Promise((resolve) => setTimeout(resolve, 5000));
    const idle = ((cpuSeconds(pid) - before) / 5) * 100;
    if (busy <= 0) throw new Error('no processor time is counted for the bridge\'s process');
    console.log(`bridge_frames fps ${fps.toFixed(0)} click_to_frame_median_ms ${median.toFixed(1)} idle_cpu_percent ${idle.toFixed(2)}`);
  } finally {
    await browser.close();
    bridge.stop();
    server.close();
  }
}

main().catch((error) => {
  console.error(`bridge_frames: ${error.stack}`);
  process.exit(1);
});
