// The page's pure helpers under node: the names of files, the archives read within bounds, and
// the rules of the fingers.
//   node page_modules_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readArchive, writeArchive } from '../../common/host_web/site/archive.js';
import { checkedRescue, freeRescueStem } from '../../common/host_web/site/recovery.js';
import { cleanName, largestArchiveBytes, largestFileBytes, shown, stemOf } from '../../common/host_web/site/sets.js';
import {
  Fingers, cellsView, clampView, keyRows, lineEdits, longPressMs, maxZoom, pinchView, slopPx, zoomAbout,
} from '../../common/host_web/site/touch_rules.js';
import { deflateRawSync } from 'node:zlib';
import { crc32, deflated, zeros, zipOf } from './zip_fixture.mjs';

test('a set written as an archive reads back the same, each file deflated', () => {
  const bank = Buffer.alloc(27200);
  for (let i = 0; i < bank.length; i++) bank[i] = (i * 7) % 251;
  const set = [
    { name: 'cave.map', data: new Uint8Array(Buffer.from('-1\n'.repeat(5000) + '0\n'.repeat(5000))), mtime: Date.UTC(1997, 4, 1) },
    { name: 'cave.inf', data: new Uint8Array(bank), mtime: 0 },  // before 1980: the earliest DOS date
    { name: 'cave.dat', data: new Uint8Array(660), mtime: Date.now() },
    { name: 'höhle.std', data: new Uint8Array(0) },
  ];
  const bytes = writeArchive(set);
  const { files, skipped } = readArchive(bytes);
  assert.deepEqual(skipped, []);
  assert.deepEqual(files.map((f) => f.name), set.map((f) => f.name));
  files.forEach((f, i) => assert.deepEqual(f.data, set[i].data, f.name));
  // Every local header says deflate (8).
  const b = Buffer.from(bytes);
  let locals = 0;
  for (let p = b.indexOf('PK\x03\x04'); p >= 0; p = b.indexOf('PK\x03\x04', p + 4)) {
    assert.equal(b.readUInt16LE(p + 8), 8);
    locals++;
  }
  assert.equal(locals, set.length);
});

test('an archive past the bounds, or other than it says, is refused whole, in one line', () => {
  const small = deflated(Buffer.from('-1\n'.repeat(100)));
  const cases = [
    // A 2 GiB entry that says so, from a few bytes of stream: refused on its word.
    ['an entry larger than any file of a set', zipOf([{ name: 'big.map', data: zeros(64 * 1024), originalSize: 2 ** 31 }]),
      new RegExp(`^big\\.map would be 2147483648 bytes, more than a file of a set may be \\(${largestFileBytes}\\)$`)],
    ['one past the largest file', zipOf([{ name: 'a.map', ...deflated(Buffer.alloc(largestFileBytes + 1)) }]), /^a\.map would be 80001 bytes/],
    // Eight entries sharing one stream of 1 MiB, each saying so.
    ['entries sharing one stream', zipOf([{ name: 's0', data: zeros(1 << 20), originalSize: 1 << 20 },
      ...Array.from({ length: 7 }, (_, i) => ({ name: `s${i + 1}`, data: zeros(1 << 20), originalSize: 1 << 20, sharing: 0 }))]), /^s0 would be 1048576 bytes/],
    // The same, each saying it is small: its stream is far longer than its size allows.
    ['entries whose stream is longer than their size', zipOf([{ name: 's0', data: zeros(64 << 20), originalSize: 1000 },
      ...Array.from({ length: 7 }, (_, i) => ({ name: `s${i + 1}`, data: zeros(64 << 20), originalSize: 1000, sharing: 0 }))]),
    /^s0: damaged in the archive \(\d+ bytes packed for 1000\)$/],
    // The same, each saying so little that its stream may be that long: inflating stops at
    // the size it gives.
    ['an entry whose stream runs on past its size', zipOf([{ name: 's0', data: zeros(16 << 20), originalSize: 20000 },
      ...Array.from({ length: 7 }, (_, i) => ({ name: `s${i + 1}`, data: zeros(16 << 20), originalSize: 20000, sharing: 0 }))]),
    /^s0: damaged in the archive \(longer than its size\)$/],
    ['files past the bound in all', zipOf(Array.from({ length: Math.floor(largestArchiveBytes / largestFileBytes) + 1 }, (_, i) =>
      ({ name: `f${i}.inf`, data: zeros(largestFileBytes), originalSize: largestFileBytes }))),
    new RegExp(`^its files would be \\d+ bytes in all, more than an archive of sets may hold \\(${largestArchiveBytes}\\)$`)],
    ['an archive larger than the bound', new Uint8Array(largestArchiveBytes + 1), /more than an archive of sets may be/],
    ['a zip64 archive', zipOf([{ name: 'a.map', ...small }], { zip64: true }), /^a zip64 archive/],
    ['a method the page does not read', zipOf([{ name: 'a.map', ...small, method: 12 }]), /^a\.map: packed in a way this page cannot read$/],
    ['a stored entry whose sizes differ', zipOf([{ name: 'a.map', data: Buffer.alloc(10), originalSize: 20, method: 0 }]), /^a\.map: damaged in the archive/],
    ['a stream that ends before its size', zipOf([{ name: 'a.map', data: deflateRawSync(Buffer.alloc(5000, 7)).subarray(0, 6), originalSize: 5000 }]), /^a\.map: damaged in the archive/],
    ['bytes that are not what the entry says', zipOf([{ name: 'a.map', ...small, crc: 1234 }]), /^a\.map: damaged in the archive$/],
    ['two files of one name', zipOf([{ name: 'a/x.map', ...small }, { name: 'b/x.map', ...small }]), /^two files named x\.map$/],
    ['no archive at all', new Uint8Array(Buffer.from('-1\n'.repeat(50))), /^not a zip archive, or a damaged one$/],
    ['an archive cut short', writeArchive([{ name: 'a.map', data: new Uint8Array(300) }]).subarray(0, 40), /^not a zip archive, or a damaged one$/],
  ];
  for (const [what, bytes, message] of cases) {
    assert.throws(() => readArchive(bytes), (err) => {
      assert.match(err.message, message, what);
      assert.doesNotMatch(err.message, /\n/, what);
      return true;
    }, what);
  }
});

test("an archive's names are taken as names of the directory", () => {
  const text = Buffer.from('-1\n'.repeat(10));
  const { files, skipped } = readArchive(zipOf([
    { name: '../../up.map', ...deflated(text) },
    { name: 'sets/', data: Buffer.alloc(0), originalSize: 0, method: 0 },  // a folder: nothing
    { name: 'a\x1b[2J/..', ...deflated(text) },
    { name: 'ok.dat', data: text, originalSize: text.length, method: 0, crc: crc32(text) },
  ]));
  assert.deepEqual(files.map((f) => f.name), ['up.map', 'ok.dat']);
  assert.deepEqual(files[1].data, new Uint8Array(text));
  assert.deepEqual(skipped, ['a\\x1b[2J/..: not a file name the programs can use']);
});

test('names, stems and names shown', () => {
  const names = [
    ['cave.map', 'cave.map'], ['dir/cave.MAP', 'cave.MAP'], ['C:\\sets\\x.inf', 'x.inf'], ['..', null], ['.', null],
    ['a/', null], ['', null], ['bell\x07.map', null], ['del\x7f', null],
  ];
  for (const [given, kept] of names) assert.equal(cleanName(given), kept, JSON.stringify(given));
  const stems = [['cave.map', 'cave'], ['cave.STD', 'cave'], ['a.b.dat', 'a.b'], ['.inf', ''], ['cave.png', null], ['cave', null]];
  for (const [name, stem] of stems) assert.equal(stemOf(name), stem, name);
  assert.equal(shown('a\nb\x1b'), 'a\\x0ab\\x1b');
});

// A rescue set as the editor writes it: 100 records with pixels of their own, their pixels again
// in the .std, the row table pointing each slot at its record, the map as "%d\n" lines.
function rescueFiles() {
  const inf = Buffer.alloc(27200), std = Buffer.alloc(25600), dat = Buffer.alloc(660);
  for (let k = 0; k < 100; k++) {
    inf.writeInt16LE(k % 2, k * 272 + 8);  // flag
    for (let i = 0; i < 256; i++) inf[k * 272 + 12 + i] = std[k * 256 + i] = (k + i) & 0xff;
  }
  for (let r = 0; r < 10; r++) {
    dat.writeInt16LE(100, r * 66 + 10);
    for (let s = 0; s < 10; s++) dat.writeUInt16LE((r * 10 + s) * 272, r * 66 + 26 + 4 * s);
  }
  const map = Buffer.from(Array.from({ length: 10000 }, (_, i) => `${i < 5000 ? -1 : i % 300 - 32}\n`).join(''));
  return { map, std, inf, dat };
}
const recordOf = (files, stem = 'rescue7') =>
  JSON.stringify({ stem, files: Object.fromEntries(Object.entries(files).map(([ext, b]) => [`${stem}.${ext}`, Buffer.from(b).toString('base64')])) });

test('a recovery record is taken only when it holds the four files as the editor writes them', () => {
  const good = rescueFiles();
  const set = checkedRescue(recordOf(good));
  assert.equal(set.stem, 'rescue7');
  assert.deepEqual(set.files.map((f) => f.name), ['rescue7.map', 'rescue7.std', 'rescue7.inf', 'rescue7.dat']);
  for (const f of set.files) assert.deepEqual(Buffer.from(f.data), good[f.name.split('.')[1]], f.name);

  const changed = (ext, change) => {
    const files = rescueFiles();
    files[ext] = change(Buffer.from(files[ext]));
    return recordOf(files);
  };
  const cases = [
    ['not JSON', '{"stem": "rescue1", '],
    ['no stem', JSON.stringify({ files: {} })],
    ['a stem the rescue does not make', recordOf(good, 'rescue100')],
    ['a name climbing out of the directory', recordOf(good, '../rescue1')],
    ['a file more', JSON.stringify({ ...JSON.parse(recordOf(good)), files: { ...JSON.parse(recordOf(good)).files, 'rescue7.png': '' } })],
    ['a file less', recordOf({ map: good.map, std: good.std, inf: good.inf })],
    ['bytes that are no base64', JSON.stringify({ stem: 'rescue7', files: { ...JSON.parse(recordOf(good)).files, 'rescue7.dat': '%%%' } })],
    ['a short .inf', changed('inf', (b) => b.subarray(0, 27000))],
    ['a .std that is not the records\' pixels', changed('std', (b) => { b[300] ^= 1; return b; })],
    ['a slot of the row table at another record', changed('dat', (b) => { b.writeUInt16LE(272, 26); return b; })],
    ['a map of 9999 lines', changed('map', (b) => b.subarray(0, b.lastIndexOf('\n', b.length - 2) + 1))],
    ['a map number past 16 bits', changed('map', (b) => Buffer.from(b.toString().replace(/^-1\n/, '40000\n')))],
    ['a map number the editor does not write so', changed('map', (b) => Buffer.from(b.toString().replace(/^-1\n/, '-01\n')))],
    ['a map line ended otherwise', changed('map', (b) => Buffer.from(b.toString().replace(/^-1\n/, '-1\r\n')))],
  ];
  for (const [what, text] of cases) assert.equal(checkedRescue(text), null, what);

  const taken = new Set(['rescue1.map', 'rescue2.dat', 'rescue4.std']);
  assert.equal(freeRescueStem((n) => taken.has(n)), 'rescue3');
  assert.equal(freeRescueStem(() => true), null);
});

// ---- fingers (touch_rules.js) -------------------------------------------------------------

// What a Fingers hands on, as lines: "mouse X Y BUTTONS", "tap", "pinch".
function fingersOf() {
  const calls = [];
  const f = new Fingers({
    mouse: (x, y, b) => calls.push(`mouse ${x} ${y} ${b}`),
    tap: () => calls.push('tap'),
    pinchStart: () => calls.push('pinch start'),
    pinch: () => calls.push('pinch'),
  });
  return { f, calls };
}

test('a finger: a tap or a slow tap is a left click, a drag a left stroke, a long press still the right button', () => {
  const far = 10 + slopPx + 1;
  const cases = [
    ['a tap', (f) => { f.down(1, 10, 10, 0); f.up(1); }, ['mouse 10 10 0', 'mouse 10 10 1', 'mouse 10 10 0']],
    ['a slow tap, its timer early', (f) => { f.down(1, 10, 10, 0); f.due(longPressMs - 1); f.up(1); },
      ['mouse 10 10 0', 'mouse 10 10 1', 'mouse 10 10 0']],
    ['a long press, a wobble within the slop', (f) => { f.down(1, 10, 10, 0); f.move(1, 10 + slopPx, 10); f.due(longPressMs); f.move(1, 12, 10); f.up(1); },
      ['mouse 10 10 0', 'mouse 10 10 2', 'mouse 12 10 2', 'mouse 12 10 0']],
    ['a drag: the stroke from where the finger came down', (f) => { f.down(1, 10, 10, 0); f.move(1, far, 10); f.due(longPressMs); f.move(1, 40, 10); f.up(1); },
      ['mouse 10 10 0', 'mouse 10 10 1', `mouse ${far} 10 1`, 'mouse 40 10 1', 'mouse 40 10 0']],
    ['taken by the browser before it was anything', (f) => { f.down(1, 10, 10, 0); f.up(1, true); }, ['mouse 10 10 0']],
    ['a second finger: a pinch, no click, and the last finger lifted draws nothing',
      (f) => { f.down(1, 10, 10, 0); f.down(2, 50, 10, 5); f.move(2, 60, 10); f.up(1); f.move(2, 90, 10); f.due(longPressMs); f.up(2); f.down(1, 7, 7, 900); f.up(1); },
      ['mouse 10 10 0', 'pinch start', 'pinch', 'mouse 7 7 0', 'mouse 7 7 1', 'mouse 7 7 0']],
    ['a second finger in a stroke ends the stroke', (f) => { f.down(1, 10, 10, 0); f.move(1, 40, 10); f.down(2, 80, 10, 9); f.move(1, 30, 10); f.up(1); f.up(2); },
      ['mouse 10 10 0', 'mouse 10 10 1', 'mouse 40 10 1', 'mouse 40 10 0', 'pinch start', 'pinch']],
  ];
  for (const [what, gesture, want] of cases) {
    const { f, calls } = fingersOf();
    gesture(f);
    assert.deepEqual(calls, want, what);
    assert.equal(f.mode, 'idle', what);
  }
});

test('where any key does, a tap is the key and nothing else reaches the mouse', () => {
  const { f, calls } = fingersOf();
  f.anyKey = true;
  f.down(1, 10, 10, 0);
  f.up(1);
  f.down(1, 10, 10, 100);
  f.due(100 + longPressMs);
  f.move(1, 80, 10);
  f.up(1);
  assert.deepEqual(calls, ['tap', 'tap']);
});

test('the view: clamped to the stage, zoomed about a point, pinched, onto cells', () => {
  const stage = { w: 390, h: 473 }, base = { w: 390, h: 292.5 };
  // At 1x the picture is centred; zoomed, it covers the stage and goes no further.
  assert.deepEqual(clampView({ z: 1, x: 50, y: -80 }, base, stage), { z: 1, x: 0, y: (473 - 292.5) / 2 });
  assert.deepEqual(clampView({ z: 4, x: 100, y: -5000 }, base, stage), { z: 4, x: 0, y: 473 - 4 * 292.5 });
  assert.equal(clampView({ z: 20, x: 0, y: 0 }, base, stage).z, maxZoom);
  // The picture's point under (100, 200) stays there.
  const from = { z: 2, x: -100, y: -50 };
  const to = zoomAbout(from, 4, { x: 100, y: 200 }, base, stage);
  assert.equal(to.z, 4);
  assert.deepEqual([(100 - to.x) / to.z, (200 - to.y) / to.z], [(100 - from.x) / from.z, (200 - from.y) / from.z]);
  // Two fingers spread to three times their distance and moved by (10, 20) zoom 3x about their middle.
  const p = pinchView({ z: 1, x: 0, y: 90 }, { x: 150, y: 200 }, { x: 170, y: 200 }, { x: 140, y: 220 }, { x: 200, y: 220 }, base, stage);
  assert.equal(p.z, 3);
  assert.deepEqual([(170 - p.x) / 3, (220 - p.y) / 3], [160, 110]);
  // The editor's grid on an upright phone: whole, cells of at least 24 CSS pixels each way; its
  // strip, too wide to be whole at that size, from its first colours.
  const picture = { w: 320, h: 200 };
  const cellPx = (v, c) => [(c.pitch * base.w * v.z) / picture.w, (c.pitch * base.h * v.z) / picture.h];
  const gridCells = { column: 51, line: 65, pitch: 5, columns: 16, rows: 16 };  // as the editor's grid lies
  const g = cellsView(gridCells, picture, base, stage);
  assert.ok(cellPx(g, gridCells).every((px) => px >= 24), JSON.stringify(g));
  const left = g.x + (51 * base.w * g.z) / 320, top = g.y + (65 * base.h * g.z) / 200;
  assert.ok(left >= -1 && left + (80 * base.w * g.z) / 320 <= stage.w + 1 && top >= 0 && top + (80 * base.h * g.z) / 200 <= stage.h, 'the whole grid');
  const stripCells = { column: 2, line: 1, pitch: 5, columns: 63, rows: 5 };
  const s = cellsView(stripCells, picture, base, stage);
  assert.ok(cellPx(s, stripCells).every((px) => px >= 24), JSON.stringify(s));
  assert.ok(Math.abs(s.x + (2 * base.w * s.z) / 320) < 1e-9 && s.y === 0, `the strip from its start: ${JSON.stringify(s)}`);
});

test("keys that mean the same share a row; a field's change is typed as Backspaces and characters", () => {
  const key = (name, meaning) => ({ name, meaning });
  assert.deepEqual(keyRows([key('Up', 'Move'), key('Down', 'Move'), key('u', 'Undo'), key('0', null), key('1', null)]).map((r) => r.keys.map((k) => k.name)),
    [['Up', 'Down'], ['u'], ['0'], ['1']]);
  const cases = [
    ['ab', 'abc', 0, 'c'], ['abc', 'ab', 1, ''], ['teh', 'the', 2, 'he'], ['', 'mirx1', 0, 'mirx1'], ['mirx1', '', 5, ''], ['ä1', 'ä12', 0, '2'],
  ];
  for (const [before, after, rubOut, typed] of cases) assert.deepEqual(lineEdits(before, after), { rubOut, typed }, `${before} -> ${after}`);
});
