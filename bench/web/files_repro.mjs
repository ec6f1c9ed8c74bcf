// The reproductions of docs/reliability.md's "Files in the browser", counted, against a site:
// this build's, or one built from older code, to see what each does there.
//   node bench/web/files_repro.mjs SITE_DIR [RUNS [PART...]]
// PART: tabs, reloads, full, many, archives (all of them by default).
import { readFileSync } from 'node:fs';
import { createDeflateRaw } from 'node:zlib';
import {
  dropFiles, fileCommand, fillStore, keysToEditor, launch, longTasksSince, open, openWatchingLongTasks, putRecords, serve, sleep,
  startEditor, store,
} from '../../tests/web/browser.mjs';
import { zipOf } from '../../tests/web/zip_fixture.mjs';

const site = process.argv[2] || 'build-web/site';
const runs = Number(process.argv[3] || 10);
const parts = process.argv.length > 4 ? process.argv.slice(4) : ['tabs', 'reloads', 'full', 'many', 'archives'];
const server = await serve(site);
const origin = new URL(server.url).origin;
const setOf = (stem) => ['dat', 'inf', 'map', 'std'].map((e) => `${stem}.${e}`);

// The names kept, in this page's store or the earlier pages' one ('pixane'), whichever there is.
const kept = (page) => page.evaluate(async (stores) => {
  const names = [];
  for (const db of stores) {
    if (!(await indexedDB.databases()).some((d) => d.name === db)) continue;
    const d = await new Promise((ok) => { const r = indexedDB.open(db); r.onsuccess = () => ok(r.result); });
    if (d.objectStoreNames.contains('files')) {
      names.push(...await new Promise((ok) => { const q = d.transaction('files').objectStore('files').getAllKeys(); q.onsuccess = () => ok(q.result); }));
    }
    d.close();
  }
  return names.sort();
}, [store.db, 'pixane']);
const fresh = async (page) => {
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 60000 });
};
const has = (names, stem) => setOf(stem).every((n) => names.includes(n));

async function twoTabs() {
  const b = await launch();
  try {
    const a = await open(b.browser, server.url);
    const c = await open(b.browser, server.url);
    await startEditor(c);
    await a.bringToFront();
    await startEditor(a);
    await fileCommand(a, 's', 'aaa');
    await sleep(400);
    await c.bringToFront();
    await fileCommand(c, 's', 'bbb');
    await sleep(400);
    const between = await kept(a);
    await a.bringToFront();
    await fileCommand(a, 's', 'ccc');
    await sleep(400);
    const end = await kept(a);
    const sets = (names) => ['aaa', 'bbb', 'ccc'].filter((s) => has(names, s)).join(' ') || 'none';
    console.log(`two tabs: after A aaa, B bbb: ${sets(between)}; after A ccc: ${sets(end)}`);
  } finally {
    await b.close();
  }
}

// Reloads, each `delay` ms after the Enter of a save (or, with delay null, as soon as the editor
// has cleared its prompt): how often the set is there whole afterwards.
async function reloads(delay) {
  const b = await launch();
  let whole = 0, none = 0, part = 0;
  try {
    const page = await open(b.browser, server.url);
    for (let i = 0; i < runs; i++) {
      await startEditor(page);
      const stem = `r${i}`;
      if (delay === null) {
        await fileCommand(page, 's', stem);
      } else {
        await fileCommand(page, 's', stem, false);
        await sleep(delay);
      }
      await fresh(page);
      await sleep(300);
      const names = await kept(page);
      const n = setOf(stem).filter((f) => names.includes(f)).length;
      if (n === 4) whole++;
      else if (n === 0) none++;
      else part++;
    }
  } finally {
    await b.close();
  }
  console.log(`reload ${delay === null ? 'as the prompt clears' : `${delay} ms after Enter`}: ${whole} of ${runs} kept, ${none} not there, ${part} part`);
}

async function fullStore() {
  let b = await launch();
  const profile = b.userDataDir;
  try {
    const page = await open(b.browser, server.url);
    await startEditor(page);
    await fileCommand(page, 's', 'old');
    await sleep(500);
  } finally {
    await b.close(true);
  }
  b = await launch(profile);
  try {
    const blank = await b.browser.newPage();
    await (await blank.createCDPSession()).send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    const page = await open(b.browser, server.url);
    await startEditor(page);
    await page.keyboard.press('s');
    await sleep(150);
    await keysToEditor(page, 'old');
    await page.keyboard.press('Enter');
    await sleep(1500);
    const said = await page.evaluate(() => [window.pixaneStats.output.slice(1).join(' / '), document.getElementById('status').textContent]);
    await fresh(page);
    await sleep(300);
    console.log(`full store: the editor said "${said[0]}", the page "${said[1]}"; after a reload: ${has(await kept(page), 'old') ? 'the old set' : 'no set'}`);
  } finally {
    await b.close();
  }
}

async function manyFiles() {
  const b = await launch();
  try {
    let page = await open(b.browser, server.url);
    // Both stores: the earlier pages read theirs, this page its own.
    await fillStore(page, store.db, store.files, 60000);
    await putRecords(page, 'pixane', 'files', Object.fromEntries(Array.from({ length: 60000 }, (_, i) =>
      [`f${String(i).padStart(5, '0')}.dat`, { data: Buffer.alloc(100, i & 255), mtime: Date.now() }])));
    await page.close();
    page = await openWatchingLongTasks(b.browser, server.url);
    await startEditor(page);
    await sleep(2000);
    const from = await page.evaluate(() => performance.now());
    await sleep(5000);
    const tasks = await longTasksSince(page, from);
    console.log(`60,000 kept files, 5 s at rest in the editor: ${tasks.length} tasks over 50 ms, longest ${Math.max(0, ...tasks).toFixed(0)} ms`);
  } finally {
    await b.close();
  }
}

// 2 GiB of zeros, deflated as a stream (about 2 MB).
async function zerosDeflated(bytes) {
  const z = createDeflateRaw({ level: 9 });
  const parts = [];
  z.on('data', (d) => parts.push(d));
  const done = new Promise((ok) => z.on('end', ok));
  const chunk = Buffer.alloc(1 << 20);
  for (let left = bytes; left > 0; left -= chunk.length) {
    if (!z.write(chunk.subarray(0, Math.min(chunk.length, left)))) await new Promise((ok) => z.once('drain', ok));
  }
  z.end();
  await done;
  return Buffer.concat(parts);
}

async function archives() {
  const big = await zerosDeflated(2 ** 31);
  const shared = await zerosDeflated(2 ** 28);
  const cases = [
    ['an entry of 2 GiB', zipOf([{ name: 'big.map', data: big, originalSize: 2 ** 31 - 1 }])],
    ['eight entries sharing one stream of 256 MiB', zipOf(Array.from({ length: 8 }, (_, i) => ({ name: `s${i}.std`, data: shared, originalSize: 2 ** 28, sharing: i ? 0 : undefined })))],
  ];
  for (const [what, zip] of cases) {
    const b = await launch();
    try {
      const page = await open(b.browser, server.url);
      const cdp = await b.browser.target().createCDPSession();
      const renderer = (await cdp.send('SystemInfo.getProcessInfo')).processInfo.filter((p) => p.type === 'renderer').map((p) => p.id);
      await dropFiles(page, [{ name: 'x.zip', data: Buffer.from(zip) }]);
      const t = Date.now();
      let line = '';
      while (Date.now() - t < 120000 && !(line = await page.evaluate(() => document.getElementById('status').textContent).catch(() => 'the page crashed'))) await sleep(100);
      const peaks = renderer.map((id) => { try { return Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${id}/status`, 'utf8'))[1]) / 1024; } catch { return 0; } });
      console.log(`${what} (${(zip.length / 1024).toFixed(0)} KB): "${line}" after ${Date.now() - t} ms, renderer peak ${Math.max(...peaks).toFixed(0)} MB`);
    } finally {
      await b.close();
    }
  }
}

try {
  if (parts.includes('tabs')) await twoTabs();
  if (parts.includes('reloads')) for (const delay of [null, 0, 40, 80]) await reloads(delay);
  if (parts.includes('full')) await fullStore();
  if (parts.includes('many')) await manyFiles();
  if (parts.includes('archives')) await archives();
} finally {
  await server.close();
}
