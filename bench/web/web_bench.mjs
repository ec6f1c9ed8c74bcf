// The page's figures, measured in the distribution's headless Chromium on the loopback:
// the bytes a page with one program costs (gzipped), the time to its first picture, the whole
// browser's CPU at rest in the editor, the pace of the retraces and the length of num's count.
//   node bench/web/web_bench.mjs WEB_BUILD
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, open, serve, sleep } from '../../tests/web/browser.mjs';

const site = join(resolve(process.argv[2] || 'build-web'), 'site');
const targets = { kb: 150, firstMs: 100, cpu: 5, hz: 70.086, hzTolerance: 0.001, countS: 11.2, countTolerance: 0.005 };
let failed = false;
function report(what, value, ok) {
  console.log(`${ok ? 'ok  ' : 'MISS'} ${what}: ${value}`);
  if (!ok) failed = true;
}

// 1. Bytes: the page, its scripts and one program, each gzipped as a server would send it.
for (const program of ['pixane', 'anim', 'num']) {
  const files = ['index.html', 'page.js', 'files.js', 'host_tables.js', `${program}.js`, `${program}.wasm`];
  const bytes = files.reduce((n, f) => n + gzipSync(readFileSync(join(site, f)), { level: 9 }).length, 0);
  report(`${program}: page with its program, gzipped`, `${(bytes / 1024).toFixed(1)} KB (target ${targets.kb} KB)`, bytes <= targets.kb * 1024);
}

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
  for (let i = 0; i < 100 && (await page.evaluate(async () => (await PixaneFiles.readAll()).size)) < 8; i++) await sleep(50);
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
} finally {
  await b.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
