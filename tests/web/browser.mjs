// The browser tests' and the benchmark's common part: the site served on the loopback by a
// plain static server (no extra headers), and the distribution's Chromium, headless, driven
// through the DevTools protocol.
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.zip': 'application/zip', '.css': 'text/css', '.webmanifest': 'application/manifest+json',
};

// Serves `root` on 127.0.0.1 at a free port; only files below it. `cacheControl`: what the
// server tells the browser's HTTP cache of every file.
export async function serve(root, { cacheControl = 'no-cache' } = {}) {
  root = resolve(root);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!(file === root || file.startsWith(root + sep)) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': cacheControl });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // Stopped for good: the connections the browser keeps open end too.
    close: () => new Promise((ok) => { server.close(ok); server.closeAllConnections(); }),
  };
}

export function chromiumPath() {
  const candidates = [process.env.PIXANE_CHROMIUM, '/usr/lib/chromium/chromium'];
  for (const dir of (process.env.PATH || '').split(':')) candidates.push(join(dir, 'chromium'), join(dir, 'chromium-browser'));
  const found = candidates.find((p) => p && existsSync(p));
  if (!found) throw new Error('Chromium not found: install the chromium package (make deps) or set PIXANE_CHROMIUM');
  return found;
}

// A fresh browser with a profile of its own (kept while `profile` is reused, for restarts).
export async function launch(profile = null) {
  const userDataDir = profile || mkdtempSync(join(tmpdir(), 'pixane-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
    '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${userDataDir}`, '--window-size=1100,760',
  ];
  // Chromium's sandbox refuses to run as root; as anybody else it stays on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), args, headless: true, defaultViewport: null, pipe: false });
  return {
    browser,
    userDataDir,
    async close(keepProfile = false) {
      await browser.close();
      if (!keepProfile) rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// Opens the page for `program` and waits for its first picture.
export async function open(browser, url, query = '') {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  await page.goto(url + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 15000 });
  return page;
}

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The page's status line; '' while a page being navigated to has none yet.
export const statusLine = (page) => page.evaluate(() => document.getElementById('status')?.textContent ?? '').catch(() => '');

// Waits until `check()` gives something true, and gives it.
export async function waitFor(what, check, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(50);
  }
}

// ---- the picture and the editor -----------------------------------------------------------

// The canvas as 320 x 200 (or 640 x 400) RGBA bytes.
export async function picture(page) {
  const { w, h, b64 } = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode(...d.subarray(i, i + 0x8000));
    return { w: c.width, h: c.height, b64: btoa(s) };
  });
  const data = Buffer.from(b64, 'base64');
  return { w, h, data, at: (x, y) => [...data.subarray((y * w + x) * 4, (y * w + x) * 4 + 3)] };
}

// Client coordinates of the centre of picture pixel (x, y).
export async function pointAt(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return [r.left + ((x + 0.5) * r.width) / 320, r.top + ((y + 0.5) * r.height) / 200];
}
export async function mouseTo(page, x, y, steps = 1) {
  await page.mouse.move(...(await pointAt(page, x, y)), { steps });
}

// The editor's places on its picture, as its own screen map puts them (through the site's
// pixane_tables.js, printed from the editor's tables): cell(row, column) of the zoomed grid and
// swatch(colour) of the strip give a picture pixel inside each; grid is the grid with its lines.
// Set by editorPlaces(site).
export let cell = null;
export let swatch = null;
export let grid = null;
export async function editorPlaces(site) {
  const { screens } = await import(pathToFileURL(join(resolve(site), 'pixane_tables.js')));
  const cells = Object.fromEntries(screens.find((s) => s.name === 'commands').cells.map((c) => [c.name, c]));
  const g = cells.grid, k = cells.colours;
  cell = (row, column) => [g.column + g.pitch * column + 1, g.line + g.pitch * row + 1];
  swatch = (colour) => [k.column + k.pitch * ((colour - 1) % k.columns) + 1, k.line + k.pitch * Math.floor((colour - 1) / k.columns) + 1];
  grid = { x0: g.column - 1, y0: g.line, x1: g.column + g.pitch * g.columns, y1: g.line + g.pitch * g.rows + 1, cells: g };
}

// A stroke along row `row` from column 1 to 6, painted with the left button, and the mouse put aside.
export async function stroke(page, row = 2) {
  await mouseTo(page, ...cell(row, 1));
  await sleep(60);
  await page.mouse.down();
  for (let c = 2; c <= 6; c++) {
    await mouseTo(page, ...cell(row, c), 4);
    await sleep(30);
  }
  await page.mouse.up();
  await sleep(60);
  await mouseTo(page, 200, 170, 5);
  await sleep(300);
}

export async function keysToEditor(page, text) {
  for (const ch of text) await page.keyboard.press(ch === ' ' ? 'Space' : ch);
}

// The editor past its banner, the mouse aside.
export async function startEditor(page) {
  await page.keyboard.press('Space');
  await sleep(300);
  await mouseTo(page, 200, 170, 5);
  await sleep(200);
}

// Until the editor's prompt ("Please enter Filename: ", the first 23 columns of text row 22)
// shows, or is gone.
function promptShown(page, shown) {
  return page.waitForFunction((shown) => {
    const d = document.getElementById('screen').getContext('2d').getImageData(0, 168, 184, 8).data;
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) return shown;
    return !shown;
  }, { polling: 'raf', timeout: 15000 }, shown);
}

// `s` or `l` with a name, from the editor's main loop. `done`: until the editor has cleared its
// prompt again (a save or load that worked).
export async function fileCommand(page, key, name, done = true) {
  await page.keyboard.press(key);
  await promptShown(page, true);
  await keysToEditor(page, name);
  await page.keyboard.press('Enter');
  if (done) await promptShown(page, false);
}

// ---- fingers --------------------------------------------------------------------------------

// The page as a touch screen of `width` x `height` CSS pixels shows it, and waits for its first
// picture.
export async function openTouch(browser, url, query, [width, height]) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  await page.setViewport({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  await page.goto(url + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 15000 });
  return page;
}

// Fingers on the page through the DevTools protocol's touch events, at client points [x, y].
export async function fingers(page) {
  const cdp = await page.createCDPSession();
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], i) => ({ x, y, id: i + 1, radiusX: 4, radiusY: 4 })),
  });
  return {
    async tap(at) {
      await send('touchStart', [at]);
      await sleep(40);
      await send('touchEnd', []);
    },
    // Down, still, for `ms`.
    async hold(at, ms = 800) {
      await send('touchStart', [at]);
      await sleep(ms);
      await send('touchEnd', []);
    },
    // Down at the first point, through the others, up at the last.
    async drag(points, stepMs = 30) {
      await send('touchStart', [points[0]]);
      for (const p of points.slice(1)) {
        await sleep(stepMs);
        await send('touchMove', [p]);
      }
      await sleep(stepMs);
      await send('touchEnd', []);
    },
    // Two fingers `from` pixels apart about `at`, spread to `to` apart.
    async pinch([x, y], from, to, steps = 12) {
      const pair = (d) => [[x - d / 2, y], [x + d / 2, y]];
      await send('touchStart', pair(from));
      for (let i = 1; i <= steps; i++) {
        await sleep(16);
        await send('touchMove', pair(from + ((to - from) * i) / steps));
      }
      await sleep(16);
      await send('touchEnd', []);
    },
  };
}

// The client point at the middle of the element `selector` matches.
export async function middleOf(page, selector) {
  const r = await page.$eval(selector, (e) => { const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; });
  return r;
}

// ---- the page's store of files ------------------------------------------------------------

// The store as the page keeps it: IndexedDB `pixane-files`, store `files`, one record
// { data, mtime } a file, under its name.
export const store = { db: 'pixane-files', files: 'files' };

// Runs in the page: `records` (name -> { data: base64, mtime }) put into `db`'s object store
// `name` (made if needed), or, without records, every record of it as name -> base64.
async function inStore(page, db, name, records = null) {
  return page.evaluate(async (db, name, records) => {
    const request = (r) => new Promise((ok, no) => { r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
    // Opening a database that is not there would make an empty one.
    if (!(await indexedDB.databases()).some((x) => x.name === db)) {
      if (!records) return {};
      const open = indexedDB.open(db, 1);
      open.onupgradeneeded = () => open.result.createObjectStore(name);
      (await request(open)).close();
    }
    const d = await request(indexedDB.open(db));
    const t = d.transaction(name, records ? 'readwrite' : 'readonly');
    const s = t.objectStore(name);
    const done = new Promise((ok, no) => { t.oncomplete = ok; t.onabort = () => no(t.error); });
    const toBytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const toBase64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
    let out = null;
    if (records) {
      for (const [key, r] of Object.entries(records)) s.put(r.data?.base64 !== undefined ? { data: toBytes(r.data.base64), mtime: r.mtime } : r, key);
    } else {
      const [keys, values] = await Promise.all([request(s.getAllKeys()), request(s.getAll())]);
      out = Object.fromEntries(keys.map((k, i) => [k, values[i]?.data instanceof Uint8Array ? toBase64(values[i].data) : null]));
    }
    await done;
    d.close();
    return out;
  }, db, name, records);
}

// Every file of the store: name -> Buffer.
export async function storedFiles(page) {
  const files = await inStore(page, store.db, store.files);
  return Object.fromEntries(Object.entries(files).map(([k, v]) => [k, Buffer.from(v, 'base64')]));
}

export async function storedNames(page) {
  return Object.keys(await storedFiles(page)).sort();
}

// Puts records (name -> { data: Buffer or any value, mtime }) into object store `name` of `db`.
export async function putRecords(page, db, name, records) {
  const sent = Object.fromEntries(Object.entries(records).map(([k, r]) =>
    [k, Buffer.isBuffer(r.data) ? { data: { base64: r.data.toString('base64') }, mtime: r.mtime } : r]));
  await inStore(page, db, name, sent);
}

// `count` files f00000.dat, f00001.dat, ... of 100 bytes each into object store `name` of
// database `db`, made in the page (a store of many files, at a cost the test can bear).
export async function fillStore(page, db, name, count) {
  await page.evaluate(async (db, name, count) => {
    const d = await new Promise((ok, no) => { const r = indexedDB.open(db); r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
    const t = d.transaction(name, 'readwrite');
    for (let i = 0; i < count; i++) t.objectStore(name).put({ data: new Uint8Array(100).fill(i & 255), mtime: Date.now() }, `f${String(i).padStart(5, '0')}.dat`);
    await new Promise((ok, no) => { t.oncomplete = ok; t.onabort = () => no(t.error); });
    d.close();
  }, db, name, count);
}

// Opens the page with the browser's long tasks (over 50 ms) noted from its start, for
// longTasksSince(page, from): their lengths in ms since the page's time `from`.
export async function openWatchingLongTasks(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.longTasks = [];
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.longTasks.push([e.startTime, e.duration]); }).observe({ type: 'longtask', buffered: true });
  });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 60000 });
  return page;
}
export const longTasksSince = (page, from) => page.evaluate((from) => window.longTasks.filter(([t]) => t >= from).map(([, d]) => d), from);

// Drops files ({ name, data: Buffer }) on the page, as a user drops them from elsewhere.
export async function dropFiles(page, files) {
  await page.evaluate((files) => {
    const dt = new DataTransfer();
    for (const f of files) dt.items.add(new File([Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0))], f.name));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files.map((f) => ({ name: f.name, data: f.data.toString('base64') })));
}
