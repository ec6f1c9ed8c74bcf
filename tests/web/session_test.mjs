// The page as complete as the window: a session recorded in the page and replayed by the native
// headless host, keys for keyboards without a keypad, F12's picture and Shift+F12's capture as
// the window makes them, and the page opened from disk. In headless Chromium.
//   node session_test.mjs NATIVE_BUILD WEB_BUILD
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  cell, editorPlaces, fileCommand, launch, mouseTo, open, picture, serve, sleep, startEditor, statusLine, storedFiles,
  storedNames, stroke, waitFor,
} from './browser.mjs';
import { decode as decodePng } from '../../common/host_web/node_modules/fast-png/lib/index.js';

const { GifReader } = createRequire(import.meta.url)('omggif');
const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => resolve(p));
let server;
before(async () => {
  server = await serve(join(webBuild, 'site'));
  await editorPlaces(join(webBuild, 'site'));
});
after(async () => { await server.close(); });


// The page's downloads go to a folder of the test's own.
async function downloadsOf(page) {
  const dir = mkdtempSync(join(tmpdir(), 'pixane-downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  return {
    dir,
    // The one file whose name matches, once it is whole (Chromium writes it under another name first).
    async file(pattern) {
      const name = await waitFor(`a download like ${pattern}`, () => readdirSync(dir).find((f) => pattern.test(f)), 15000);
      let size = -1;
      await waitFor(`${name} whole`, async () => {
        const now = readFileSync(join(dir, name)).length;
        const still = now > 0 && now === size;
        size = now;
        return still;
      });
      return readFileSync(join(dir, name));
    },
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

function runNative(program, script, dir) {
  const scriptPath = join(dir, '..', `${dir.split('/').pop()}.script`);
  writeFileSync(scriptPath, script);
  const r = spawnSync(join(nativeBuild, program), [], {
    cwd: dir, encoding: 'utf8', env: { PATH: process.env.PATH, PIXANE_HOST: 'headless', PIXANE_SCRIPT: scriptPath },
  });
  rmSync(scriptPath, { force: true });
  return r;
}

test('a session recorded in the page replays in the native headless host to the same files and status', async () => {
  const b = await launch();
  const native = mkdtempSync(join(tmpdir(), 'pixane-replay-'));
  let downloads;
  try {
    let page = await open(b.browser, server.url);
    page.on('dialog', (d) => d.accept());
    await page.click('#toggle-files');
    await page.click('#add-samples');
    await waitFor('the samples', async () => (await storedNames(page)).length === 8);
    // The starting files, exported.
    for (const [name, data] of Object.entries(await storedFiles(page))) writeFileSync(join(native, name), data);
    await page.close();

    page = await open(b.browser, server.url, '?record=1');
    downloads = await downloadsOf(page);
    assert.equal(await page.evaluate(() => document.getElementById('record').textContent), 'Stop recording');
    await startEditor(page);
    await fileCommand(page, 'l', 'numb');
    await stroke(page, 3);
    await page.keyboard.press('NumpadAdd');
    await sleep(100);
    await stroke(page, 9);
    await page.keyboard.press('NumpadAdd');
    await sleep(100);
    await page.keyboard.press('NumpadSubtract');
    await sleep(100);
    await fileCommand(page, 's', 'rec1');
    await page.keyboard.press('Escape');
    await sleep(200);
    await page.keyboard.press('y');
    await waitFor('the end', () => page.evaluate(() => window.pixaneStats.status !== null));
    const status = await page.evaluate(() => window.pixaneStats.status);
    const script = (await downloads.file(/^pixane-\d{4}\.script$/)).toString();
    assert.match(script.split('\n')[0], /^# pixane recorded by the browser page on \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC; PIXANE_KEYS unset; replay with PIXANE_HOST=headless PIXANE_SCRIPT=this-file pixane$/);
    assert.match(script, /^# the program ended with status 0$/m);
    assert.ok(!page.url().includes('record='), 'a reload does not record again');
    const saved = await waitFor('the saved set', async () => {
      const files = await storedFiles(page);
      return ['map', 'std', 'inf', 'dat'].every((e) => files[`rec1.${e}`]) && files;
    });

    const r = runNative('pixane', script, native);
    assert.equal(r.status, status, r.stderr);
    for (const ext of ['map', 'std', 'inf', 'dat']) {
      assert.ok(readFileSync(join(native, `rec1.${ext}`)).equals(saved[`rec1.${ext}`]), `rec1.${ext} as the page saved it`);
    }
    // Both strokes are in the bank: the replay did not just save numb again.
    assert.ok(!readFileSync(join(native, 'rec1.std')).equals(readFileSync(join(native, 'numb.std'))));
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
    downloads?.remove();
    rmSync(native, { recursive: true, force: true });
  }
});

// Stopped while the program goes on: the script so far, which the headless host plays to its end
// and then ends as any script that runs out, the program still running.
test('a recording stopped with its button is the session so far', async () => {
  const b = await launch();
  const native = mkdtempSync(join(tmpdir(), 'pixane-replay-'));
  let downloads;
  try {
    const page = await open(b.browser, server.url, '?record=1');
    downloads = await downloadsOf(page);
    await startEditor(page);
    await stroke(page);
    await page.click('#record');
    const script = (await downloads.file(/^pixane-\d{4}\.script$/)).toString();
    assert.match(script, /^# the recording was stopped here/m);
    assert.equal(await page.evaluate(() => document.getElementById('record').textContent), 'Record');
    assert.equal(await page.evaluate(() => window.pixaneStats.status), null, 'the program goes on');
    const r = runNative('pixane', script, native);
    assert.equal(r.status, 3, r.stderr);
    assert.match(r.stderr, /script ended/);
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
    downloads?.remove();
    rmSync(native, { recursive: true, force: true });
  }
});

// `=` given as Keypad + steps from object 0 to the empty object 1: the stroke leaves the grid.
test('keys given as others: ?keys=, the Key list button, and a bad list refused in one line', async () => {
  const cases = [
    { what: 'no list', query: '', steps: false },
    { what: '?keys=', query: '?keys=' + encodeURIComponent('=:KP+'), steps: true },
    { what: 'the Key list button', query: '', answer: '=:KP+, -:KP-', steps: true, line: 'Keys: =:KP+, -:KP-' },
    { what: 'a bad list', query: '?keys=' + encodeURIComponent('=KP+'), steps: false, line: 'pixane: PIXANE_KEYS: "=KP+": not a HOST:PC pair' },
    { what: 'a bad list from the button', query: '', answer: '=:KP+,Keypad +:KP-', steps: false, line: 'pixane: PIXANE_KEYS: "Keypad +:KP-": no key "Keypad +" on this keyboard' },
  ];
  for (const c of cases) {
    const b = await launch();
    try {
      let page = await open(b.browser, server.url, c.query);
      page.on('dialog', (d) => d.accept(c.answer));
      if (c.answer) {
        await page.click('#key-list');
        await waitFor('the keys read', async () => (await statusLine(page)) !== '');
      }
      if (c.line) assert.equal(await statusLine(page), c.line, c.what);
      await startEditor(page);
      await stroke(page);
      const painted = (await picture(page)).at(...cell(2, 1));
      await page.keyboard.press('Equal');
      await sleep(300);
      const now = (await picture(page)).at(...cell(2, 1));
      assert.equal(now.join() !== painted.join(), c.steps, c.what);
      if (c.answer) {
        // Kept in the browser: the next page has it.
        const stored = await page.evaluate(() => localStorage.getItem('pixane.keys'));
        assert.equal(stored, c.steps ? c.answer : null, c.what);
        await page.close();
        page = await open(b.browser, server.url);
        await startEditor(page);
        await stroke(page);
        await page.keyboard.press('Equal');
        await sleep(300);
        assert.equal((await picture(page)).at(...cell(2, 1)).join() !== painted.join(), c.steps, `${c.what}, at the next visit`);
      }
      assert.deepEqual(page.errors, [], c.what);
    } finally {
      await b.close();
    }
  }
});

// The banner (text mode: the screen as rendered) and the quit question (graphics: indexed, with
// its palette and the 5:6 pixel), each against the native headless host's shot of it.
test("F12 gives the window's PNG", async () => {
  const native = mkdtempSync(join(tmpdir(), 'pixane-shots-'));
  const b = await launch();
  let downloads;
  try {
    const r = runNative('pixane', 'mouse 200 170\nwait 500\nshot banner.png\nkey Space\nwait 300\nkey Esc\nwait 300\nshot question.png\nkey y\n', native);
    assert.equal(r.status, 0, r.stderr);
    const page = await open(b.browser, server.url);
    downloads = await downloadsOf(page);
    await mouseTo(page, 200, 170, 5);
    await sleep(300);
    const shots = [];
    await page.keyboard.press('F12');
    shots.push(['banner', await downloads.file(/^pixane-0001\.png$/)]);
    await page.keyboard.press('Space');
    await sleep(300);
    await page.keyboard.press('Escape');
    await sleep(300);
    await page.click('#shot');
    shots.push(['question', await downloads.file(/^pixane-0002\.png$/)]);
    for (const [name, bytes] of shots) {
      const got = decodePng(bytes), want = decodePng(readFileSync(join(native, `${name}.png`)));
      for (const key of ['width', 'height', 'depth', 'channels', 'palette', 'resolution']) assert.deepEqual(got[key], want[key], `${name}: ${key}`);
      assert.deepEqual(Buffer.from(got.data), Buffer.from(want.data), `${name}: its pixels`);
    }
    assert.equal(decodePng(shots[1][1]).palette.length, 256);
    assert.deepEqual(decodePng(shots[1][1]).resolution, { x: 5, y: 6, unit: 0 });
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
    downloads?.remove();
    rmSync(native, { recursive: true, force: true });
  }
});

test("Shift+F12 gives a GIF by the window's frame and delay rules", async () => {
  const b = await launch();
  let downloads;
  try {
    let page = await open(b.browser, server.url);
    page.on('dialog', (d) => d.accept());
    await page.click('#toggle-files');
    await page.click('#add-samples');
    await waitFor('the samples', async () => (await storedNames(page)).length === 8);
    await page.close();
    page = await open(b.browser, server.url, '?program=anim');
    downloads = await downloadsOf(page);
    await sleep(200);
    await page.keyboard.down('Shift');
    await page.keyboard.press('F12');
    await sleep(1000);
    await page.keyboard.press('F12');
    await page.keyboard.up('Shift');
    const gif = await downloads.file(/^anim-0001\.gif$/);
    const reader = new GifReader(gif);
    assert.equal(gif[12], 38, 'the pixel aspect byte: the 5:6 pixel');
    assert.deepEqual([reader.width, reader.height], [640, 400]);
    // anim scrolls every frame (14.3 ms): every delay is 2 or 3 hundredths, as in the window's.
    const delays = Array.from({ length: reader.numFrames() }, (_, i) => reader.frameInfo(i).delay);
    assert.ok(delays.length >= 30, `${delays.length} frames`);
    for (const d of delays) assert.ok(d === 2 || d === 3, `delays ${delays}`);
    const total = delays.reduce((a, d) => a + d, 0) * 10;
    assert.ok(total > 900 && total < 1400, `${total} ms`);
    // Each frame 640 x 400, a graphics pixel drawn 2 x 2.
    const rgba = new Uint8Array(640 * 400 * 4);
    reader.decodeAndBlitFrameRGBA(10, rgba);
    let lit = 0;
    for (let y = 0; y < 400; y += 2) for (let x = 0; x < 640; x += 2) {
      const at = (y * 640 + x) * 4;
      for (const o of [4, 640 * 4, 640 * 4 + 4]) assert.equal(rgba[at + o], rgba[at], `pixel ${x}, ${y}`);
      if (rgba[at] + rgba[at + 1] + rgba[at + 2]) lit++;
    }
    assert.ok(lit > 1000, `${lit} pixels lit`);
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
    downloads?.remove();
  }
});

test('opened from disk, the page says how to serve it', async () => {
  const b = await launch();
  try {
    const page = await b.browser.newPage();
    await page.goto(pathToFileURL(join(webBuild, 'site', 'index.html')).href, { waitUntil: 'load' });
    assert.equal(await statusLine(page), 'Opened from disk, the page cannot run its programs: serve it with `make serve-web` and open the address it gives.');
  } finally {
    await b.close();
  }
});
