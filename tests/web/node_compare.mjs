// The programs built for the web, run under node with the headless host, must leave exactly
// the files the native build leaves for the same script: the sample scripts, the documentation's
// screenshot scripts and a few of the suite's. Screenshots become dumps (the web build has no
// PNG writer, and a dump is the picture byte for byte).
//   node node_compare.mjs NATIVE_BUILD WEB_BUILD
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const source = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => resolve(p));
const samples = join(webBuild, 'site/samples');

const read = (p) => readFileSync(join(source, p), 'utf8');
const cases = [
  { name: 'samples/mirx1.script', program: 'pixane', script: read('samples/mirx1.script') },
  { name: 'samples/numb.script', program: 'pixane', script: read('samples/numb.script') },
  { name: 'docs: start + tour', program: 'pixane', script: read('docs/screenshots/start.script') + read('docs/screenshots/tour.script') },
  { name: 'docs: anim.script', program: 'anim', script: read('docs/screenshots/anim.script'), inputs: ['mirx1.std'] },
  { name: 'docs: num.script', program: 'num', script: read('docs/screenshots/num.script'), inputs: ['numb.std'] },
  { name: 'docs: digits-end.script', program: 'pixane', script: read('docs/screenshots/start.script') + read('docs/screenshots/digits-end.script') },
  { name: 'docs: layout-end.script', program: 'pixane', script: read('docs/screenshots/start.script') + read('docs/screenshots/layout-end.script'), inputs: ['mirx1.map', 'mirx1.std', 'mirx1.inf', 'mirx1.dat'] },
  { name: 'suite: seed_fresh.script', program: 'pixane', script: read('tests/fuzz/seed_fresh.script') },
  { name: 'suite: seed_layout.script', program: 'pixane', script: read('tests/fuzz/seed_layout.script') },
  // A load of a whole set, a save under a new name, and the layout screen's own save.
  { name: 'load and save again', program: 'pixane', inputs: ['numb.map', 'numb.std', 'numb.inf', 'numb.dat'],
    script: 'key Space\nwait 100\nkey l\ntype numb\nkey Enter\nwait 100\ndump loaded.bin\nkey s\ntype copy\nkey Enter\nwait 100\nkey Esc\nkey y\n' },
];

function run(command, args, dir, script) {
  writeFileSync(join(dir, '..', 'run.script'), script.replace(/^shot (\S+)\.png$/gm, 'dump $1.bin'));
  const r = spawnSync(command, args, {
    cwd: dir,
    env: { PATH: process.env.PATH, HOME: process.env.HOME, PIXANE_HOST: 'headless', PIXANE_SCRIPT: join(dir, '..', 'run.script') },
    stdio: ['ignore', 'pipe', 'pipe'],
    timeout: 120000,
  });
  const files = {};
  for (const f of readdirSync(dir).sort()) files[f] = readFileSync(join(dir, f));
  return { status: r.status, stdout: r.stdout.toString(), stderr: r.stderr.toString(), files };
}

for (const c of cases) {
  test(c.name, () => {
    const top = mkdtempSync(join(tmpdir(), 'pixane-web-compare-'));
    try {
      const outcome = {};
      for (const side of ['native', 'web']) {
        const dir = join(top, side);
        cpSync(samples, dir, { recursive: true, filter: (src) => src === samples || (c.inputs || []).some((i) => src.endsWith('/' + i)) });
        if (!existsSync(dir)) cpSync(samples, dir, { recursive: true, filter: (src) => src === samples });
        outcome[side] = side === 'native'
          ? run(join(nativeBuild, c.program), [], dir, c.script)
          : run(process.execPath, [join(webBuild, `${c.program}-node.js`)], dir, c.script);
      }
      const { native, web } = outcome;
      assert.equal(web.stderr, native.stderr, 'standard error');
      assert.equal(web.status, native.status, 'exit status');
      assert.equal(web.stdout, native.stdout, 'standard output');
      assert.deepEqual(Object.keys(web.files), Object.keys(native.files), 'the files left behind');
      const made = Object.keys(native.files).filter((f) => !(c.inputs || []).includes(f));
      assert.ok(made.length > 0, 'the run leaves files to compare');
      for (const f of Object.keys(native.files)) assert.ok(web.files[f].equals(native.files[f]), `${f} differs`);
    } finally {
      rmSync(top, { recursive: true, force: true });
    }
  });
}
