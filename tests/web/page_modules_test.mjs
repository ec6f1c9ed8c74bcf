// The page's pure helpers under node: the names of files, and the archives read within bounds.
//   node page_modules_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readArchive, writeArchive } from '../../common/host_web/site/archive.js';
import { checkedRescue, freeRescueStem } from '../../common/host_web/site/recovery.js';
import { cleanName, largestArchiveBytes, largestFileBytes, shown, stemOf } from '../../common/host_web/site/sets.js';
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
