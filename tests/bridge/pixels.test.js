'use strict';
// The control on the page, through the bridge under Wine on a screen of its
// own (tests/bridge/with-screen.sh): the canvas shows what the stand-in
// draws, at the places its header gives; a click on the canvas reaches the
// stand-in at those client coordinates and the next frame shows its mark;
// the wheel, the keys and the cursor; a resize gives a frame of the new size.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { pageServer, launchChromium, startBridge } = require('./harness');

const Type = 'application/grid-plugin-version-1.0.0.1';
// The stand-in's colours, as RGB.
const Even = [0x10, 0x20, 0x40];
const Odd = [0x30, 0x40, 0x60];
const Selection = [0x40, 0xa0, 0xe0];
const Mark = [0xff, 0x30, 0x30];
const WM = { MOUSEMOVE: 0x200, LBUTTONUP: 0x202, RBUTTONUP: 0x205, MOUSEWHEEL: 0x20a, KEYUP: 0x101, CHAR: 0x102,
  SYSKEYUP: 0x105 };
const VK = { SHIFT: 0x10, MENU: 0x12, F10: 0x79 };

const pages = {
  '/control.html': `<!doctype html><html><head>{{SCRIPT}}<style>body { margin: 0; padding: 40px 30px; }</style></head>
    <body><p>Above the control</p><embed id="control" type="${Type}" width="720" height="120"><p>Below</p></body></html>`,
};

let bridge;
let server;
let browser;

before(async () => {
  server = await pageServer(pages);
  bridge = await startBridge([server.origin]);
  server.bridge = bridge.origin;
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (bridge) bridge.stop();
  if (server) server.close();
});

// The canvas's pixels at points of the plug-in window, as RGB.
function pixels(page, points) {
  return page.evaluate((points) => {
    const { canvas } = npmorvane.standIn(document.getElementById('control')).view();
    const context = canvas.getContext('2d');
    return points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)));
  }, points);
}

// Waits for the canvas to show `colour` at (x, y): the frame that draws it
// has come; then the pixels at `points`.
async function pixelsOnceShown(page, [x, y], colour, points) {
  await page.waitForFunction(({ x, y, colour }) => {
    const view = npmorvane.standIn(document.getElementById('control')).view();
    if (!view || !view.drawn) return false;
    const seen = view.canvas.getContext('2d').getImageData(x, y, 1, 1).data;
    return seen[0] === colour[0] && seen[1] === colour[1] && seen[2] === colour[2];
  }, { x, y, colour }, { timeout: 10000, polling: 20 });
  return pixels(page, points);
}

test('the canvas shows the stand-in\'s drawing over the element\'s box, and the bridge chose a capture that gives it', async () => {
  assert.match(await bridge.waitFor(/frames: /), /frames: BitBlt from the window's DC/);
  const page = await browser.newPage();
  await page.goto(`${server.origin}/control.html`);
  assert.deepEqual(await pixelsOnceShown(page, [360, 60], Even, [[0, 0], [719, 119]]), [Even, Even]);
  const placed = await page.evaluate(() => {
    const element = document.getElementById('control').getBoundingClientRect();
    const { canvas } = npmorvane.standIn(document.getElementById('control')).view();
    const box = canvas.getBoundingClientRect();
    return { element: [element.left, element.top, element.width, element.height], canvas: [box.left, box.top, box.width, box.height],
      pixels: [canvas.width, canvas.height], inPage: document.querySelectorAll('canvas').length };
  });
  assert.deepEqual(placed.canvas, placed.element);
  assert.deepEqual(placed.pixels, [720, 120]);
  assert.equal(placed.inPage, 0, 'the canvases are in a shadow root of their own');

  // Two axes and a selection from 8:00 to 10:00: bands at 0-59 and 60-119,
  // a column from x = 240 to x = 300.
  await page.evaluate(() => {
    const plugin = document.getElementById('control');
    plugin.SetAxesShowNumber(2);
    plugin.SetSelectionByTime(28800, true, 36000);
  });
  await pixelsOnceShown(page, [10, 90], Odd, []);
  const seen = await pixelsOnceShown(page, [270, 60], Selection, [[10, 30], [10, 90], [239, 30], [240, 30], [300, 90], [301, 90]]);
  assert.deepEqual(seen, [Even, Odd, Even, Selection, Selection, Odd]);
  await page.close();
});

test('a click reaches the stand-in at its client coordinates, and the next frame shows its mark', async () => {
  const page = await browser.newPage();
  await page.goto(`${server.origin}/control.html`);
  await pixelsOnceShown(page, [0, 0], Even, []);
  const box = await page.evaluate(() => {
    const b = document.getElementById('control').getBoundingClientRect();
    return { x: b.left, y: b.top };
  });
  for (const [x, y] of [[100, 50], [613, 7]]) {
    await page.mouse.click(box.x + x + 0.5, box.y + y + 0.5);
    const seen = await pixelsOnceShown(page, [x, y], Mark, [[x - 2, y - 2], [x + 2, y + 2], [x + 3, y], [x, y - 3]]);
    assert.deepEqual(seen, [Mark, Mark, Even, Even], `the mark at ${x}, ${y}`);
    const input = await page.evaluate(() => npmorvane.standIn(document.getElementById('control')).input());
    assert.deepEqual([input.clickX, input.clickY], [x, y]);
    assert.equal(input.message, WM.LBUTTONUP);
    assert.equal(input.lParam, (y << 16) | x);
  }
  // The cross the stand-in's window sets is the canvas's cursor.
  await page.mouse.move(box.x + 20, box.y + 20);
  await page.waitForFunction(() => npmorvane.standIn(document.getElementById('control')).view().canvas.style.cursor === 'crosshair');
  await page.close();
});

// A page with the control shown, where its box is, and the last input the
// control received.
async function controlPage() {
  const page = await browser.newPage();
  await page.goto(`${server.origin}/control.html`);
  await pixelsOnceShown(page, [0, 0], Even, []);
  const box = await page.evaluate(() => {
    const b = document.getElementById('control').getBoundingClientRect();
    return { x: b.left, y: b.top };
  });
  const last = () => page.evaluate(() => npmorvane.standIn(document.getElementById('control')).input());
  return { page, box, last };
}

test('the wheel, the right button with Shift held and the keys arrive as the messages Windows sends', async () => {
  const { page, box, last } = await controlPage();
  const count = async () => (await last()).count;
  const until = async (before) => {
    await page.waitForFunction((before) => npmorvane.standIn(document.getElementById('control')).input().count > before, before);
    return last();
  };

  await page.mouse.move(box.x + 40, box.y + 30);
  let before = await count();
  await page.mouse.wheel(0, 100);
  const wheel = await until(before);
  assert.equal(wheel.message, WM.MOUSEWHEEL);
  assert.equal(wheel.wParam >>> 16, 0x10000 - 120, 'a notch down is -120');

  await page.keyboard.down('Shift');
  await page.mouse.down({ button: 'right' });
  before = await count();
  await page.mouse.up({ button: 'right' });
  const right = await until(before);
  await page.keyboard.up('Shift');
  assert.equal(right.message, WM.RBUTTONUP);
  assert.equal(right.wParam, 0x4, 'MK_SHIFT');
  assert.equal(right.lParam, (30 << 16) | 40);

  // A left click gives the canvas the focus, and the stand-in's window
  // takes the focus on it: a key goes there as WM_KEYDOWN, WM_CHAR and
  // WM_KEYUP.
  const lastIs = (message) => page.waitForFunction((message) =>
    npmorvane.standIn(document.getElementById('control')).input().message === message, message);
  await page.mouse.click(box.x + 40, box.y + 30);
  await lastIs(WM.LBUTTONUP);
  before = await count();
  await page.keyboard.press('a');
  await lastIs(WM.KEYUP);
  const key = await last();
  assert.ok(key.count >= before + 3, `${key.count - before} messages for a key`);
  assert.equal(key.wParam, 0x41);
  assert.equal(key.lParam >>> 30, 3, 'a key going up was down before');
  await page.close();
});

// What the keys make the system do to a window: Alt+F4 closes it, Alt+Space,
// Alt and F10 open its menu, whose commands move, size, minimise and
// maximise it. The control gets each key, and its stage and window stay
// where they are, drawn: the next click's mark comes in the next frame.
test('the keys of the window menu reach the control and close, move or hide nothing', async () => {
  const { page, box, last } = await controlPage();
  // The keys | the last message the control gets of them, and its key
  const cases = [
    ['Alt+F4', WM.SYSKEYUP, VK.MENU],
    ['Alt+Space', WM.SYSKEYUP, VK.MENU],
    ['Alt+m', WM.SYSKEYUP, VK.MENU],
    ['Alt', WM.SYSKEYUP, VK.MENU],
    ['F10', WM.SYSKEYUP, VK.F10],
    ['Shift+F10', WM.KEYUP, VK.SHIFT],
    ['Alt+Escape', WM.SYSKEYUP, VK.MENU],
  ];
  let x = 20;
  for (const [keys, message, key] of cases) {
    // A click gives the stand-in's window the focus, where the keys go.
    await page.mouse.click(box.x + x + 0.5, box.y + 30.5);
    await pixelsOnceShown(page, [x, 30], Mark, []);
    const before = (await last()).count;
    await page.keyboard.press(keys);
    await page.waitForFunction(({ before, message, key }) => {
      const input = npmorvane.standIn(document.getElementById('control')).input();
      return input && input.count > before && input.message === message && input.wParam === key;
    }, { before, message, key }, { timeout: 10000, polling: 20 });
    x += 40;
    await page.mouse.click(box.x + x + 0.5, box.y + 90.5);
    const seen = await pixelsOnceShown(page, [x, 90], Mark, [[x + 3, 90], [0, 0], [719, 119]]);
    assert.deepEqual(seen, [Even, Even, Even], `after ${keys}, the stage is whole and in its place`);
    x += 40;
  }
  assert.equal(await page.evaluate(() => document.getElementById('control').MoveAxes(1)), false);
  await page.close();
});

test('a resize of the element gives a frame of the new size', async () => {
  const page = await browser.newPage();
  await page.goto(`${server.origin}/control.html`);
  await pixelsOnceShown(page, [0, 0], Even, []);
  await page.evaluate(() => {
    const plugin = document.getElementById('control');
    plugin.SetAxesShowNumber(2);
    plugin.setAttribute('width', '400');
    plugin.setAttribute('height', '80');
  });
  await page.waitForFunction(() => {
    const { canvas } = npmorvane.standIn(document.getElementById('control')).view();
    return canvas.width === 400 && canvas.height === 80;
  });
  assert.deepEqual(await pixelsOnceShown(page, [399, 40], Odd, [[399, 39], [0, 79]]), [Even, Odd]);
  const css = await page.evaluate(() => {
    const box = npmorvane.standIn(document.getElementById('control')).view().canvas.getBoundingClientRect();
    return [box.width, box.height];
  });
  assert.deepEqual(css, [400, 80]);
  await page.close();
});

test('a view connection that names no page of its origin, or says what no page says, is closed', async () => {
  const page = await browser.newPage();
  await page.goto(`${server.origin}/control.html`);
  const from = bridge.lines.length;
  const closed = await page.evaluate((bridgeHost) => Promise.all(['0123456789abcdef0123456789abcdef', 'short'].map((first) =>
    new Promise((resolve) => {
      const socket = new WebSocket(`ws://${bridgeHost}/npmorvane/view`);
      socket.onopen = () => socket.send(first);
      socket.onclose = () => resolve(first);
    }))), bridge.origin.slice('http://'.length));
  assert.equal(closed.length, 2);
  await bridge.waitFor(/closed a page's view connection that named no page of its origin/, { from });
  await bridge.waitFor(/closed a page's view connection that sent what no page sends/, { from });
  // The page's own view goes on.
  const box = await page.evaluate(() => {
    const b = document.getElementById('control').getBoundingClientRect();
    return { x: b.left, y: b.top };
  });
  await page.mouse.click(box.x + 300, box.y + 100);
  assert.deepEqual(await pixelsOnceShown(page, [300, 100], Mark, [[305, 100]]), [Even]);
  await page.close();
});
