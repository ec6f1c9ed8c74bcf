// The page in headless Chromium, driven as a user drives it: keys, the mouse, the files panel.
//   node page_test.mjs NATIVE_BUILD WEB_BUILD
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync, inflateRawSync } from 'node:zlib';
import { cell, dropFiles, editorPlaces, grid, keysToEditor, launch, mouseTo, open, picture, serve, sleep, storedFiles, storedNames, stroke, waitFor } from './browser.mjs';

const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => resolve(p));
let server;
before(async () => {
  server = await serve(join(webBuild, 'site'));
  await editorPlaces(join(webBuild, 'site'));
});
after(async () => { await server.close(); });

// The strokes of `stroke` for the native editor's headless host.
const strokeScript = () => `mouse ${cell(2, 1).join(' ')}\nwait 60\npress left\nwait 30\n` +
  [2, 3, 4, 5, 6].map((c) => `mouse ${cell(2, c).join(' ')}\nwait 30\n`).join('') + 'release left\nwait 60\nmouse 200 170\nwait 300\n';

// The CRC-32 of `bytes`, as zlib puts it in a gzip stream's trailer.
const crc32 = (bytes) => { const z = gzipSync(bytes); return z.readUInt32LE(z.length - 8); };

// The entries of a .zip as the page writes it: each deflated, its sizes and CRC in its local
// header. Read with node's zlib, not with the library the page uses.
function unzipDeflated(buf) {
  const files = {};
  let p = 0;
  while (buf.readUInt32LE(p) === 0x04034b50) {
    assert.equal(buf.readUInt16LE(p + 8), 8, 'deflated');
    const crc = buf.readUInt32LE(p + 14);
    const packed = buf.readUInt32LE(p + 18);
    const size = buf.readUInt32LE(p + 22);
    const nameLength = buf.readUInt16LE(p + 26);
    const extra = buf.readUInt16LE(p + 28);
    const name = buf.subarray(p + 30, p + 30 + nameLength).toString();
    const start = p + 30 + nameLength + extra;
    files[name] = inflateRawSync(buf.subarray(start, start + packed));
    assert.equal(files[name].length, size, `${name}: its size`);
    assert.equal(crc32(files[name]), crc, `${name}: its CRC`);
    p = start + packed;
  }
  return files;
}

test('the banner shows, in a 4:3 canvas that the picture fills', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    await sleep(200);
    const pic = await picture(page);
    assert.ok(pic.w === 320 || pic.w === 640, `canvas ${pic.w} x ${pic.h}`);
    assert.equal(pic.w * 5, pic.h * 8);
    // "Pixane 97" in red near the top left; the rest black.
    let red = 0, other = 0;
    for (let y = 0; y < pic.h; y++) for (let x = 0; x < pic.w; x++) {
      const [r, g, bl] = pic.at(x, y);
      if (r > 120 && g < 60 && bl < 60) { red++; if (y > pic.h * 0.15 || x > pic.w / 4) other++; } else if (r + g + bl > 0) other++;
    }
    assert.ok(red > 50, `banner pixels: ${red}`);
    assert.equal(other, 0);
    const box = await page.evaluate(() => {
      const c = document.getElementById('screen').getBoundingClientRect();
      const s = document.getElementById('stage').getBoundingClientRect();
      return { cw: c.width, ch: c.height, sw: s.width, sh: s.height, cursor: getComputedStyle(document.getElementById('screen')).cursor };
    });
    assert.ok(Math.abs(box.cw / box.ch - 4 / 3) < 0.01, JSON.stringify(box));
    assert.ok(Math.abs(box.cw - box.sw) < 1 || Math.abs(box.ch - box.sh) < 1, 'fitted to the window');
    assert.equal(box.cursor, 'none');
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});

test('a stroke shows in the working copy; saved, reloaded, loaded back with l; exported as the native editor saves it', async () => {
  const b = await launch();
  const downloads = mkdtempSync(join(tmpdir(), 'pixane-downloads-'));
  const native = mkdtempSync(join(tmpdir(), 'pixane-native-'));
  try {
    let page = await open(b.browser, server.url);
    await page.keyboard.press('Space');
    await sleep(300);
    await mouseTo(page, 200, 170, 5);
    await sleep(300);
    const before = await picture(page);
    await stroke(page);
    const painted = await picture(page);

    // The six cells take the foreground colour; outside the grid, the working copy shows the
    // same six pixels in a row, and nothing else changed.
    const colour = painted.at(...cell(2, 1));
    assert.notDeepEqual(colour, before.at(...cell(2, 1)));
    for (let c = 1; c <= 6; c++) assert.deepEqual(painted.at(...cell(2, c)), colour, `cell ${c}`);
    assert.deepEqual(painted.at(...cell(2, 7)), before.at(...cell(2, 7)));
    const changed = [];
    for (let y = 0; y < 200; y++) for (let x = 0; x < 320; x++) {
      // The grid, and the figures above the grid (Sp, Rw, fg), are left out.
      if (y < grid.y0 || (x >= grid.x0 && x <= grid.x1 && y <= grid.y1)) continue;
      if (painted.at(x, y).join() !== before.at(x, y).join()) changed.push([x, y]);
    }
    assert.equal(changed.length, 6, JSON.stringify(changed));
    assert.ok(changed.every(([x, y], i) => y === changed[0][1] && x === changed[0][0] + i), JSON.stringify(changed));
    for (const [x, y] of changed) assert.deepEqual(painted.at(x, y), colour);

    // The object takes the working copy when the editor leaves it (Keypad + and back), then
    // saved as webtest: the four files reach the browser's storage.
    await page.keyboard.press('NumpadAdd');
    await sleep(100);
    await page.keyboard.press('NumpadSubtract');
    await sleep(100);
    await page.keyboard.press('s');
    await sleep(100);
    await keysToEditor(page, 'webtest');
    await page.keyboard.press('Enter');
    const set = ['webtest.dat', 'webtest.inf', 'webtest.map', 'webtest.std'];
    await waitFor('the saved set in IndexedDB', async () => (await storedNames(page)).join() === set.join());

    // A new page: the set is still there and loads with l.
    await page.close();
    page = await open(b.browser, server.url);
    await page.keyboard.press('Space');
    await sleep(300);
    await page.keyboard.press('l');
    await sleep(100);
    await keysToEditor(page, 'webtest');
    await page.keyboard.press('Enter');
    await sleep(300);
    await mouseTo(page, 200, 170, 5);
    await sleep(300);
    const loaded = await picture(page);
    for (let c = 1; c <= 6; c++) assert.deepEqual(loaded.at(...cell(2, c)), colour, `loaded cell ${c}`);

    // Exported as one .zip from the files panel: byte for byte what the native editor saves.
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('#toggle-files');
    await page.click('button[title="Export the set webtest (one .zip)"]');
    const zipPath = join(downloads, 'webtest.zip');
    await waitFor('the download', () => existsSync(zipPath) && readFileSync(zipPath).length > 22);
    const exported = unzipDeflated(readFileSync(zipPath));
    assert.deepEqual(Object.keys(exported).sort(), set);

    writeFileSync(join(native, '..', `${native.split('/').pop()}.script`),
      'key Space\nwait 300\nmouse 200 170\nwait 300\n' + strokeScript() + 'key KP+\nwait 100\nkey KP-\nwait 100\nkey s\nwait 100\ntype webtest\nkey Enter\nwait 300\nkey Esc\nkey y\n');
    const r = spawnSync(join(nativeBuild, 'pixane'), [], {
      cwd: native, stdio: 'ignore',
      env: { PATH: process.env.PATH, PIXANE_HOST: 'headless', PIXANE_SCRIPT: join(native, '..', `${native.split('/').pop()}.script`) },
    });
    assert.equal(r.status, 0);
    for (const name of set) assert.ok(exported[name].equals(readFileSync(join(native, name))), `${name} differs from the native save`);

    // Deleted from the panel, then the exported .zip dropped on the page: the set is back.
    page.on('dialog', (d) => d.accept());
    for (const name of set) await page.click(`button[title="Delete ${name}"]`);
    await waitFor('the deletions', async () => (await storedNames(page)).length === 0);
    await dropFiles(page, [{ name: 'webtest.zip', data: readFileSync(zipPath) }]);
    await waitFor('the dropped set', async () => (await storedNames(page)).join() === set.join());
    const stored = await storedFiles(page);
    for (const name of set) assert.ok(stored[name].equals(exported[name]), `${name} as dropped`);

    // F12: a PNG of the picture, downloaded.
    await page.keyboard.press('F12');
    const shot = await waitFor('the screenshot', () => readdirSync(downloads).find((f) => /^pixane-\d{4}\.png$/.test(f)));
    await waitFor('the whole screenshot', () => readFileSync(join(downloads, shot)).length > 100);
    const png = readFileSync(join(downloads, shot));
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [320, 200]);
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
    rmSync(downloads, { recursive: true, force: true });
    rmSync(native, { recursive: true, force: true });
    rmSync(join(native, '..', `${native.split('/').pop()}.script`), { force: true });
  }
});

test('the host\'s own keys are the web host\'s; keys with Ctrl are the browser\'s', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    await page.keyboard.press('Space');
    await sleep(300);
    // Whether the page kept each key from the browser, seen after the page's own handler.
    await page.evaluate(() => {
      window.kept = [];
      window.addEventListener('keydown', (e) => window.kept.push([e.code, e.defaultPrevented]));
    });
    const chord = async (keys) => {
      for (const k of keys) await page.keyboard.down(k);
      for (const k of [...keys].reverse()) await page.keyboard.up(k);
      await sleep(150);
      return page.evaluate(() => [window.kept.at(-1), document.fullscreenElement?.id ?? null]);
    };
    const cases = [
      { keys: ['F11'], kept: true, full: 'stage' },
      { keys: ['Alt', 'Enter'], kept: true, full: null },
      { keys: ['Alt', 'NumpadEnter'], kept: true, full: 'stage' },
      { keys: ['F11'], kept: true, full: null },
      { keys: ['Control', 'KeyR'], kept: false, full: null },
      { keys: ['KeyA'], kept: true, full: null },
    ];
    for (const c of cases) {
      const [[code, prevented], full] = await chord(c.keys);
      assert.equal(code, c.keys.at(-1), c.keys.join('+'));
      assert.equal(prevented, c.kept, c.keys.join('+'));
      assert.equal(full, c.full, c.keys.join('+'));
    }
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});

test('an imported set loads', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    const samples = join(nativeBuild, 'samples');
    const names = ['numb.map', 'numb.std', 'numb.inf', 'numb.dat'];
    const input = await page.$('#picker');
    await input.uploadFile(...names.map((n) => join(samples, n)));
    await waitFor('the import', async () => (await storedNames(page)).join() === [...names].sort().join());
    await page.keyboard.press('Space');
    await sleep(300);
    await mouseTo(page, 200, 170, 5);
    await sleep(200);
    const empty = await picture(page);
    await page.keyboard.press('l');
    await sleep(100);
    await keysToEditor(page, 'numb');
    await page.keyboard.press('Enter');
    await sleep(400);
    const loaded = await picture(page);
    // Object 0 of numb is drawn on the grid: cells that were empty now hold its colours.
    let filled = 0;
    for (let row = 0; row < 16; row++) for (let c = 0; c < 16; c++) {
      if (loaded.at(...cell(row, c)).join() !== empty.at(...cell(row, c)).join()) filled++;
    }
    assert.ok(filled > 10, `cells drawn: ${filled}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});

test('anim scrolls and num counts with the samples the page adds', async () => {
  const b = await launch();
  try {
    // Without its files, anim waits at its message for a key: the message is on the page, and
    // its picture, black, is shown all the same.
    let page = await open(b.browser, server.url, '?program=anim');
    await waitFor('the message', async () => (await page.$eval('#status', (e) => e.textContent)) === 'Cannot open input file.');
    await page.close();

    page = await open(b.browser, server.url);
    page.on('dialog', (d) => d.accept());
    await page.click('#toggle-files');
    await page.click('#add-samples');
    await waitFor('the samples', async () => (await storedNames(page)).length === 8);

    await page.close();
    page = await open(b.browser, server.url, '?program=anim');
    await sleep(300);
    const a = await picture(page);
    await sleep(400);
    const c = await picture(page);
    let moved = 0, lit = 0;
    for (let i = 0; i < a.data.length; i += 4) {
      if (a.data[i] + a.data[i + 1] + a.data[i + 2] > 0) lit++;
      if (a.data.readUInt32BE(i) !== c.data.readUInt32BE(i)) moved++;
    }
    assert.ok(lit > 1000, `anim shows its tiles (${lit} pixels lit)`);
    assert.ok(moved > 100, `anim scrolls (${moved} pixels changed)`);

    await page.close();
    page = await open(b.browser, server.url, '?program=num');
    await sleep(200);
    await page.keyboard.press('Space');
    await sleep(300);
    const n1 = await picture(page);
    await sleep(1500);  // the page left alone: nothing of the test's holds up its timers
    const log = await page.evaluate(() => window.pixaneStats.speakerLog);
    const n2 = await picture(page);
    assert.notDeepEqual(n1.data, n2.data, 'the count moves on');
    const clicks = [];
    for (let i = 0; i + 1 < log.length; i++) if (log[i][1] > 0 && log[i + 1][1] === 0) clicks.push(log[i + 1][0] - log[i][0]);
    assert.ok(clicks.length >= 30, `clicks: ${clicks.length}`);
    clicks.sort((x, y) => x - y);
    const median = clicks[clicks.length >> 1];
    assert.ok(Math.abs(median - 20) < 0.5, `clicks of ${clicks.join(', ')} ms`);
    assert.ok(clicks[0] > 15 && clicks.at(-1) < 30, `clicks of ${clicks.join(', ')} ms`);
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});

test('when the program ends the page shows its closing lines and starts it again', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    await page.keyboard.press('Space');
    await sleep(300);
    await page.keyboard.press('Escape');
    await sleep(200);
    await page.keyboard.press('y');
    await waitFor('the end', () => page.evaluate(() => !document.getElementById('ended').hidden));
    const text = await page.evaluate(() => document.getElementById('closing').textContent);
    assert.match(text, /Thank You For Using PIXANE/);
    await page.click('#restart');
    await waitFor('the banner again', () => page.evaluate(() => document.getElementById('ended').hidden && window.pixaneStats.status === null));
    await sleep(300);
    const pic = await picture(page);
    assert.ok(pic.data.some((v, i) => i % 4 === 0 && v > 120), 'the banner is drawn again');
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});
