// The page on touch screens, a phone (390 x 844) and a tablet (820 x 1180), in headless Chromium:
// fingers only, through the DevTools protocol's touch events. The editor started from its banner,
// zoomed onto its grid, strokes, colours picked with the left and the right button, an object
// stepped, a set saved and loaded back by name through the device's keyboard field; num started
// and stopped and anim left with keys on screen; the layouts, upright and sideways, and the Files
// sheet.
//   node touch_test.mjs WEB_BUILD
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import {
  cell, editorPlaces, fingers, grid, launch, middleOf, open, openTouch, picture, pointAt, serve, sleep, storedNames, swatch, waitFor,
} from './browser.mjs';

const [webBuild] = process.argv.slice(2).map((p) => resolve(p));
const site = join(webBuild, 'site');
let server;
before(async () => {
  server = await serve(site);
  await editorPlaces(site);
});
after(async () => { await server.close(); });

const sizes = [[390, 844], [820, 1180]];
const green = '0,170,0', red = '170,0,0', black = '0,0,0';  // colours 2 (the editor's first), 4, and 253

// A button of the page by its accessible name.
const button = (name) => `::-p-aria([name="${name}"][role="button"])`;
const rectOf = (page, selector) => page.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; });
const keysShown = (page, name) => page.waitForSelector(`#keys ${button(name)}`, { timeout: 5000 });
const rowColours = async (page, row, columns = [1, 2, 3, 4, 5, 6]) => {
  const pic = await picture(page);
  return columns.map((c) => pic.at(...cell(row, c)).join());
};

// A button tapped, the keys scrolled to it first by a finger as far as it takes.
async function tapButton(page, touch, name) {
  const inView = () => page.$eval(button(name), (e) => {
    const r = e.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight ? 0 : r.top < 0 ? -1 : 1;
  });
  for (let way, tries = 0; (way = await inView()) !== 0 && tries < 20; tries++) {
    const [x, y] = await middleOf(page, '#keys');
    await touch.drag([[x, y], [x, y - way * 60], [x, y - way * 120]], 20);
    await sleep(200);
  }
  await touch.tap(await middleOf(page, button(name)));
  await sleep(150);
}

// A stroke along `row` of the grid, zoomed onto it, one move to each cell's middle; then the
// whole picture, and a tap where it does nothing, which takes the cursor off the grid.
async function stroke(page, touch, row, columns = [1, 2, 3, 4, 5, 6]) {
  await tapButton(page, touch, 'Zoom on the grid');
  const zoomed = await rectOf(page, '#screen');
  const pitch = [(zoomed.width * grid.cells.pitch) / 320, (zoomed.height * grid.cells.pitch) / 200];
  assert.ok(pitch.every((px) => px >= 24), `cells of ${pitch} CSS pixels on the grid`);
  const points = [];
  for (const c of columns) points.push(await pointAt(page, ...cell(row, c)));
  await touch.drag(points, 40);
  await sleep(100);
  await tapButton(page, touch, 'The whole picture');
  await touch.tap(await pointAt(page, 200, 170));
  await sleep(150);
}

// A tap, or a long press, on the strip's swatch of `colour`, zoomed onto the strip.
async function onSwatch(page, touch, colour, how) {
  await tapButton(page, touch, 'Zoom on the colours');
  await touch[how](await pointAt(page, ...swatch(colour)));
  await sleep(100);
}

// The name typed as the device's keyboard types into the field the prompt brings up.
async function typeName(page, name) {
  await page.waitForFunction(() => document.activeElement?.id === 'line', { timeout: 5000 });
  const cdp = await page.createCDPSession();
  await cdp.send('Input.insertText', { text: name });
  return cdp;
}

for (const [width, height] of sizes) {
  test(`${width} x ${height}: the editor by fingers, a set saved and loaded back by name`, async () => {
    const b = await launch();
    try {
      let page = await openTouch(b.browser, server.url, '', [width, height]);
      let touch = await fingers(page);

      // Upright: the keys below the picture, which takes the whole width.
      await keysShown(page, 'Space');
      assert.equal(await page.$eval('#keys-toggle', (e) => e.getAttribute('aria-pressed')), 'true');
      const canvas = await rectOf(page, '#screen'), keys = await rectOf(page, '#keys'), stage = await rectOf(page, '#stage');
      assert.ok(Math.abs(canvas.width - width) < 1, `picture ${canvas.width} wide`);
      assert.ok(keys.top >= stage.bottom - 1 && keys.height > 100, JSON.stringify({ keys, stage }));

      // A tap on the banner is its key; the main loop's keys come up.
      await touch.tap(await pointAt(page, 160, 100));
      await keysShown(page, 'KP+');
      await sleep(200);

      // Two fingers spread over the grid zoom onto it; its cells are then large enough for a finger.
      const [gx, gy] = await pointAt(page, ...cell(8, 8));
      await touch.pinch([gx, gy], 60, 60 * 4);
      await sleep(100);
      const pinched = await rectOf(page, '#screen');
      assert.ok(pinched.width >= 3.9 * canvas.width && pinched.left < 0, JSON.stringify(pinched));
      const [cx, cy] = await pointAt(page, ...cell(8, 8));
      assert.ok(Math.hypot(cx - gx, cy - gy) < 20, 'the grid stays under the fingers');
      assert.equal(await page.evaluate(() => visualViewport.scale), 1, "the page's own zoom kept from the picture");

      // A stroke in the first colour; a tap on a swatch picks red, and a stroke in it.
      await stroke(page, touch, 4);
      assert.deepEqual(await rowColours(page, 4), Array(6).fill(green));
      await onSwatch(page, touch, 4, 'tap');
      await stroke(page, touch, 6);
      assert.deepEqual(await rowColours(page, 6), Array(6).fill(red));

      // A long press is the right button: on the strip's fifth row it picks colour 253 (a tap there
      // picks nothing); three cells of the first stroke painted over with it.
      await onSwatch(page, touch, 253, 'tap');
      await stroke(page, touch, 6, [5, 6]);
      assert.deepEqual(await rowColours(page, 6), Array(6).fill(red), 'a tap on the fifth row picks nothing');
      await onSwatch(page, touch, 253, 'hold');
      await stroke(page, touch, 4, [2, 3, 4]);
      assert.deepEqual(await rowColours(page, 4), [green, black, black, black, green, green]);

      // Stepped to the next object (empty) and back (the strokes stored as it was left).
      await tapButton(page, touch, 'KP+');
      assert.deepEqual(await rowColours(page, 4), Array(6).fill(black));
      await tapButton(page, touch, 'KP-');
      assert.deepEqual(await rowColours(page, 4), [green, black, black, black, green, green]);

      // s brings up the field; the name typed there, then the Enter key on screen.
      await tapButton(page, touch, 's');
      await typeName(page, 'tset');
      await tapButton(page, touch, 'Enter');
      const set = ['tset.dat', 'tset.inf', 'tset.map', 'tset.std'];
      await waitFor('the saved set', async () => (await storedNames(page)).join() === set.join());
      await keysShown(page, 'KP+');
      assert.equal(await page.$('#line'), null, 'the field goes with the prompt');

      // Reloaded: started again, l, the name and the keyboard's own Enter.
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null);
      touch = await fingers(page);
      await keysShown(page, 'Space');
      await touch.tap(await pointAt(page, 160, 100));
      await keysShown(page, 'l');
      await tapButton(page, touch, 'l');
      const keyboard = await typeName(page, 'tset');
      for (const type of ['keyDown', 'keyUp']) await keyboard.send('Input.dispatchKeyEvent', { type, key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
      await page.waitForFunction(() => !document.getElementById('line'), { timeout: 5000 });
      await sleep(300);
      assert.deepEqual(await rowColours(page, 4), [green, black, black, black, green, green]);
      assert.deepEqual(await rowColours(page, 6), Array(6).fill(red));

      // Files: a sheet over the picture that closes again, the picture as it was.
      const upright = await rectOf(page, '#screen');
      await tapButton(page, touch, 'Files');
      assert.equal(await page.$eval('#files', (e) => !e.hidden), true);
      const files = await rectOf(page, '#files');
      assert.deepEqual(await rectOf(page, '#screen'), upright, 'the picture keeps its size under the sheet');
      assert.ok(files.top < upright.bottom && files.width === width, JSON.stringify(files));
      await tapButton(page, touch, 'Close the files');
      assert.equal(await page.$eval('#files', (e) => e.hidden), true);

      // Sideways: the picture the whole height, the keys beside it.
      await page.setViewport({ width: height, height: width, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
      await sleep(300);
      const wide = { canvas: await rectOf(page, '#screen'), keys: await rectOf(page, '#keys'), stage: await rectOf(page, '#stage') };
      assert.ok(wide.keys.left >= wide.stage.right - 1 && wide.keys.width > 100, JSON.stringify(wide));
      assert.ok(Math.abs(wide.canvas.height - wide.stage.height) < 1 && wide.canvas.bottom <= width + 1, JSON.stringify(wide));
      assert.deepEqual(page.errors, []);
    } finally {
      await b.close();
    }
  });

  test(`${width} x ${height}: num started and stopped, anim left, with keys on screen`, async () => {
    const b = await launch();
    try {
      // The sample sets the players show, from the Files sheet.
      let page = await openTouch(b.browser, server.url, '', [width, height]);
      let touch = await fingers(page);
      await tapButton(page, touch, 'Files');
      await tapButton(page, touch, 'Add the samples');
      await waitFor('the samples', async () => (await storedNames(page)).length === 8);

      await page.close();
      page = await openTouch(b.browser, server.url, '?program=anim', [width, height]);
      touch = await fingers(page);
      await keysShown(page, 'Space');
      await tapButton(page, touch, 'Space');
      await waitFor('anim to end', () => page.evaluate(() => window.pixaneStats.status === 0));
      assert.match(await page.$eval('#closing', (e) => e.textContent), /anim ended/);

      await page.close();
      page = await openTouch(b.browser, server.url, '?program=num', [width, height]);
      touch = await fingers(page);
      await keysShown(page, 'Space');
      await tapButton(page, touch, 'Space');
      await waitFor('the count', () => page.evaluate(() => window.pixaneStats.speakerLog.length > 10));
      // A key in the count waits its turn and passes the last prompt.
      await tapButton(page, touch, 'Space');
      await waitFor('num to end', () => page.evaluate(() => window.pixaneStats.status === 0), 20000);
      const clicks = await page.evaluate(() => window.pixaneStats.speakerLog.filter(([, hz]) => hz > 0).length);
      assert.equal(clicks, 280);
      assert.deepEqual(page.errors, []);
    } finally {
      await b.close();
    }
  });
}

test('on a desktop no keys and no code for fingers unless asked; asked, the keys take the mouse, and Keys hides them for good', async () => {
  const b = await launch();
  try {
    const loaded = (page) => page.evaluate(() => performance.getEntriesByType('resource').map((r) => new URL(r.name).pathname.slice(1))
      .filter((f) => /^touch|^(pixane|anim|num)_tables\.js$/.test(f)).sort());
    let page = await open(b.browser, server.url);
    await sleep(300);
    assert.deepEqual(await loaded(page), []);
    assert.equal(await page.$eval('#keys', (e) => e.hidden), true);
    await page.close();

    page = await open(b.browser, server.url, '?keys-on-screen=1');
    await keysShown(page, 'Space');
    assert.deepEqual(await loaded(page), ['pixane_tables.js', 'touch.css', 'touch.js', 'touch_rules.js']);
    await page.click(`#keys ${button('Space')}`);
    await keysShown(page, 'KP+');
    await page.click('#keys-toggle');
    assert.equal(await page.$eval('#keys', (e) => e.hidden), true);
    await page.close();
    // Remembered: the next page starts without them, and loads nothing for them.
    page = await open(b.browser, server.url);
    await sleep(300);
    assert.deepEqual(await loaded(page), []);
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});
