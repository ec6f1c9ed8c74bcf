// The page's figures, measured in the distribution's headless Chromium on the loopback:
// the bytes a page with one program costs (gzipped; with the keys on screen and the service
// worker too), the time to its first picture, the whole
// browser's CPU at rest in the editor, the pace of the retraces, the length of num's count, and
// the kept files: a save's time, and 60,000 kept files at the start and at rest.
//   node bench/web/web_bench.mjs WEB_BUILD
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import {
  fileCommand, fillStore, launch, longTasksSince, open, openWatchingLongTasks, serve, sleep, startEditor, store, storedNames,
} from '../../tests/web/browser.mjs';

const site = join(resolve(process.argv[2] || 'build-web'), 'site');
const targets = { kb: 150, firstMs: 100, cpu: 5, hz: 70.086, hzTolerance: 0.001, countS: 11.2, countTolerance: 0.005 };
let failed = false;
function report(what, value, ok) {
  console.log(`${ok ? 'ok  ' : 'MISS'} ${what}: ${value}`);
  if (!ok) failed = true;
}

// 1. Bytes: the page, the modules it loads at the start (its module script and the modules it
// preloads) and one program, each gzipped as a server would send it. The archive's modules
// come only with the first import or export of a .zip.
const gzipped = (files) => files.reduce((n, f) => n + gzipSync(readFileSync(join(site, f)), { level: 9 }).length, 0);
const html = readFileSync(join(site, 'index.html'), 'utf8');
const modules = [...html.matchAll(/<(?:script type="module" src|link rel="modulepreload" href)="([^"]+)"/g)].map((m) => m[1]);
for (const program of ['pixane', 'anim', 'num']) {
  const bytes = gzipped(['index.html', ...modules, `${program}.js`, `${program}.wasm`]);
  report(`${program}: page with its program, gzipped`, `${(bytes / 1024).toFixed(1)} KB (target ${targets.kb} KB)`, bytes <= targets.kb * 1024);
}
// With the keys on screen (on a touch screen, or asked for) the page loads its fingers' modules
// and the program's tables too; the service worker and the manifest come at every first visit.
for (const program of ['pixane', 'anim', 'num']) {
  const bytes = gzipped(['index.html', ...modules, `${program}.js`, `${program}.wasm`, 'touch.js', 'touch_rules.js',
    'touch.css', `${program}_tables.js`, 'sw.js', 'manifest.webmanifest']);
  report(`${program}: the same with the keys on screen and the service worker`, `${(bytes / 1024).toFixed(1)} KB (target ${targets.kb} KB)`, bytes <= targets.kb * 1024);
}
console.log(`     the archive's modules at the first .zip: ${(gzipped(['archive.js', 'fflate.js']) / 1024).toFixed(1)} KB gzipped`);
const kept = readFileSync(join(site, 'sw.js'), 'utf8').match(/^const files = (.*);$/m);
const keptBytes = JSON.parse(kept[1]).reduce((n, f) => n + readFileSync(join(site, f)).length, 0);
console.log(`     what the service worker keeps for offline visits: ${JSON.parse(kept[1]).length} files, ${(keptBytes / 1024).toFixed(0)} KB`);

// The CPU time, in seconds, of a process and all its descendants.
const tick = 100;
function treeCpu(root) {
  const parents = new Map();
  const cpu = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const s = readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(d), Number(f[1]));
      cpu.set(Number(d), (Number(f[11]) + Number(f[12])) / tick);
    } catch { /* gone */ }
  }
  let total = 0;
  for (const [pid, t] of cpu) {
    for (let p = pid; p; p = parents.get(p)) if (p === root) { total += t; break; }
  }
  return total;
}

const server = await serve(site);
const b = await launch();
try {
  // 2. First picture after navigation: the first visit (nothing cached) and five more.
  const times = [];
  for (let i = 0; i < 6; i++) {
    const page = await open(b.browser, server.url + (i % 2 ? '?program=pixane' : ''));
    times.push(await page.evaluate(() => window.pixaneStats.firstPictureMs));
    await page.close();
  }
  const later = times.slice(1).sort((x, y) => x - y);
  report('first picture after navigation, first visit', `${times[0].toFixed(1)} ms (target ${targets.firstMs} ms)`, times[0] <= targets.firstMs);
  report('first picture after navigation, later visits (median, worst)',
    `${later[2].toFixed(1)} ms, ${later.at(-1).toFixed(1)} ms`, later.at(-1) <= targets.firstMs);

  // 3. At rest in the editor: the cursor blinking on an empty object, the mouse still.
  let page = await open(b.browser, server.url + '?retraces');
  await page.keyboard.press('Space');
  await sleep(300);
  const r = await page.evaluate(() => { const c = document.getElementById('screen').getBoundingClientRect(); return [c.left + c.width * 0.6, c.top + c.height * 0.7]; });
  await page.mouse.move(...r);
  await sleep(2000);
  const pid = b.browser.process().pid;
  const draws0 = await page.evaluate(() => window.pixaneStats.draws);
  const c0 = treeCpu(pid), t0 = performance.now();
  await sleep(10000);
  const c1 = treeCpu(pid), t1 = performance.now();
  const draws1 = await page.evaluate(() => window.pixaneStats.draws);
  const cpu = (100 * (c1 - c0)) / ((t1 - t0) / 1000);
  report('whole browser at rest in the editor, 10 s', `${cpu.toFixed(1)} % of a core, ${draws1 - draws0} draws (target ${targets.cpu} %)`, cpu <= targets.cpu);

  // 4. The retrace pace over the same 10 s.
  const retraces = await page.evaluate((from, to) => window.pixaneStats.retraces.filter((t) => t >= from && t <= to), 0, Infinity);
  const last = retraces.at(-1), first = retraces.find((t) => t >= last - 10000);
  const n = retraces.length - retraces.indexOf(first) - 1;
  const hz = n / ((last - first) / 1000);
  report('retrace pace over 10 s', `${hz.toFixed(4)} Hz (target ${targets.hz} Hz within 0.1 %)`, Math.abs(hz / targets.hz - 1) <= targets.hzTolerance);
  await page.close();

  // 5. num's count with the sample digits: 280 steps of a 20 ms click and 20 ms of silence.
  page = await open(b.browser, server.url);
  page.on('dialog', (d) => d.accept());
  await page.click('#toggle-files');
  await page.click('#add-samples');
  for (let i = 0; i < 100 && (await storedNames(page)).length < 8; i++) await sleep(50);
  await page.close();
  page = await open(b.browser, server.url + '?program=num');
  await sleep(200);
  await page.keyboard.press('Space');
  await sleep(12500);
  const log = await page.evaluate(() => window.pixaneStats.speakerLog);
  const on = log.filter(([, hz]) => hz > 0), off = log.filter(([, hz]) => hz === 0);
  const count = (off.at(-1)[0] + 20 - on[0][0]) / 1000;
  const steps = log.slice(1).map(([t], i) => t - log[i][0]).sort((x, y) => x - y);
  console.log(`     num's steps: median ${steps[steps.length >> 1].toFixed(2)} ms, longest ${steps.slice(-5).map((x) => x.toFixed(1)).join(' ')} ms`);
  report(`num's count (${on.length} clicks)`, `${count.toFixed(4)} s (target ${targets.countS} s within 0.5 %)`,
    on.length === 280 && Math.abs(count / targets.countS - 1) <= targets.countTolerance);
  await page.close();

  // 6. A save in the editor, from its Enter to its prompt cleared (the four files and their
  // commit in the store by then): five saves of one name beside the samples.
  page = await open(b.browser, server.url);
  await startEditor(page);
  const saveTimes = async (n) => {
    const times = [];
    for (let i = 0; i < n; i++) {
      const t = performance.now();
      await fileCommand(page, 's', 'bench');
      times.push(performance.now() - t);
      await sleep(200);
    }
    return times.sort((x, y) => x - y);
  };
  // The prompt's wait for the picture takes part of it: the same wait with no save (Esc) is given.
  const prompt = [];
  for (let i = 0; i < 5; i++) {
    await page.keyboard.press('s');
    await sleep(150);
    const t = performance.now();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => {
      const d = document.getElementById('screen').getContext('2d').getImageData(0, 168, 184, 8).data;
      return !d.some((v, i) => i % 4 !== 3 && v);
    }, { polling: 'raf' });
    prompt.push(performance.now() - t);
    await sleep(150);
  }
  prompt.sort((x, y) => x - y);
  const few = await saveTimes(5);
  console.log(`     a save beside 8 files, Enter to prompt cleared: median ${few[2].toFixed(0)} ms, worst ${few[4].toFixed(0)} ms (the prompt cleared without a save: ${prompt[2].toFixed(0)} ms)`);
  await page.close();

  // 7. 60,000 kept files: the first picture, a save, and the page at rest in the editor.
  page = await open(b.browser, server.url);
  await fillStore(page, store.db, store.files, 60000);
  await page.close();
  page = await openWatchingLongTasks(b.browser, server.url);
  console.log(`     60,000 kept files: first picture ${(await page.evaluate(() => window.pixaneStats.firstPictureMs)).toFixed(0)} ms`);
  await startEditor(page);
  const many = await saveTimes(3);
  console.log(`     60,000 kept files: a save, median of 3 ${many[1].toFixed(0)} ms`);
  await page.mouse.move(...r);
  await sleep(2000);
  const restFrom = await page.evaluate(() => performance.now());
  const m0 = treeCpu(pid), u0 = performance.now();
  await sleep(10000);
  const m1 = treeCpu(pid), u1 = performance.now();
  const restCpu = (100 * (m1 - m0)) / ((u1 - u0) / 1000);
  const longest = Math.max(0, ...(await longTasksSince(page, restFrom)));
  report('60,000 kept files: whole browser at rest in the editor, 10 s', `${restCpu.toFixed(1)} % of a core, longest task ${longest.toFixed(0)} ms (target ${targets.cpu} %)`, restCpu <= targets.cpu);
  await page.close();
} finally {
  await b.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
