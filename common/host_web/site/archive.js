// The .zip archives a set is exported and imported as. An archive is input: every entry its
// directory lists is checked against what the files of sets may be before anything is
// inflated, an archive past the bounds is refused whole, in one line, and no entry is inflated
// past the size it gives. fflate writes the archives and inflates the entries; the page reads
// the directory itself, since fflate's reader inflates whatever an entry says (and decodes on
// past a full buffer: 80 MB of zeros from 78 KB take it half a second an entry).
import { Inflate, ZipPassThrough, zipSync } from 'fflate';
import { cleanName, largestArchiveBytes, largestFileBytes, shown } from './sets.js';

// The most a deflate stream of `n` bytes takes, with room for any ordinary encoder (zlib's
// conservative bound, and stored blocks as small as any tool writes them). More is not one file
// of `n` bytes but a longer stream cut short, or one shared with other entries.
function packedBound(n) {
  return n + (n >> 3) + (n >> 6) + 64;
}

// Compressed bytes handed to the inflater at a time: what it makes of one is at most about a
// thousand times as much, looked at before it is given the next.
const inflateStep = 1024;

// The archive's directory: [{ name, method, crc, packed, size, start }] (`start`: where the
// entry's data begins), or a refusal. Only what the bounds need is read, and every offset is
// checked against the archive's length.
function directoryOf(bytes) {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let e = bytes.length - 22; e >= 0 && bytes.length - e <= 22 + 65535; e--) {
    if (v.getUint32(e, true) === 0x06054b50) {
      end = e;
      break;
    }
  }
  if (end < 0) throw new Error('not a zip archive, or a damaged one');
  const count = v.getUint16(end + 10, true);
  let p = v.getUint32(end + 16, true);
  if (count === 0xffff || p === 0xffffffff) throw new Error('a zip64 archive, which sets never need');
  const damaged = () => new Error('not a zip archive, or a damaged one');
  const utf8 = new TextDecoder('utf-8');
  const latin1 = new TextDecoder('latin1');
  const entries = [];
  for (let i = 0; i < count; i++) {
    if (p + 46 > end || v.getUint32(p, true) !== 0x02014b50) throw damaged();
    const nameLength = v.getUint16(p + 28, true);
    if (p + 46 + nameLength > end) throw damaged();
    const nameBytes = bytes.subarray(p + 46, p + 46 + nameLength);
    const entry = {
      name: (v.getUint16(p + 8, true) & 0x800 ? utf8 : latin1).decode(nameBytes),
      method: v.getUint16(p + 10, true),
      crc: v.getUint32(p + 16, true),
      packed: v.getUint32(p + 20, true),
      size: v.getUint32(p + 24, true),
    };
    const local = v.getUint32(p + 42, true);
    if (local + 30 > bytes.length || v.getUint32(local, true) !== 0x04034b50) throw damaged();
    entry.start = local + 30 + v.getUint16(local + 26, true) + v.getUint16(local + 28, true);
    if (entry.start + entry.packed > bytes.length) throw damaged();
    entries.push(entry);
    p += 46 + nameLength + v.getUint16(p + 30, true) + v.getUint16(p + 32, true);
  }
  return entries;
}

// The entry's bytes, never more than its size; a refusal when they are not what it says.
function inflated(bytes, e) {
  const packed = bytes.subarray(e.start, e.start + e.packed);
  let data = packed;
  if (e.method === 8) {
    data = new Uint8Array(e.size);
    let at = 0;
    let ended = false;
    const inflater = new Inflate((chunk, final) => {
      if (at + chunk.length > e.size) throw new Error(`${shown(e.name)}: damaged in the archive (longer than its size)`);
      data.set(chunk, at);
      at += chunk.length;
      ended = final;
    });
    try {
      for (let i = 0; i < packed.length; i += inflateStep) inflater.push(packed.subarray(i, i + inflateStep), i + inflateStep >= packed.length);
      if (!packed.length) inflater.push(packed, true);
    } catch (err) {
      if (err.message.startsWith(shown(e.name))) throw err;
      throw new Error(`${shown(e.name)}: damaged in the archive`);
    }
    if (!ended || at !== e.size) throw new Error(`${shown(e.name)}: damaged in the archive`);
  }
  const check = new ZipPassThrough('');
  check.ondata = () => {};
  check.push(data, true);
  if (check.crc >>> 0 !== e.crc) throw new Error(`${shown(e.name)}: damaged in the archive`);
  return data.slice();
}

// The files of an archive as [{ name, data }], and a line for each entry left out (a name the
// programs cannot use). Throws with one line when the archive is damaged or past the bounds
// (found before anything is inflated).
export function readArchive(bytes) {
  if (bytes.length > largestArchiveBytes) throw new Error(`${bytes.length} bytes, more than an archive of sets may be (${largestArchiveBytes})`);
  const entries = directoryOf(bytes).filter((e) => !e.name.endsWith('/'));  // folders hold nothing
  let total = 0;
  for (const e of entries) {
    if (e.method !== 0 && e.method !== 8) throw new Error(`${shown(e.name)}: packed in a way this page cannot read`);
    if (e.size > largestFileBytes) throw new Error(`${shown(e.name)} would be ${e.size} bytes, more than a file of a set may be (${largestFileBytes})`);
    const packedOk = e.method === 0 ? e.packed === e.size : e.packed <= packedBound(e.size);
    if (!packedOk) throw new Error(`${shown(e.name)}: damaged in the archive (${e.packed} bytes packed for ${e.size})`);
    total += e.size;
  }
  if (total > largestArchiveBytes) throw new Error(`its files would be ${total} bytes in all, more than an archive of sets may hold (${largestArchiveBytes})`);

  const skipped = [];
  const named = new Map();
  for (const e of entries) {
    const name = cleanName(e.name);
    if (!name) skipped.push(`${shown(e.name)}: not a file name the programs can use`);
    else if (named.has(name)) throw new Error(`two files named ${shown(name)}`);
    else named.set(name, e);
  }
  return { files: [...named].map(([name, e]) => ({ name, data: inflated(bytes, e) })), skipped };
}

// DOS dates run from 1980 to 2107 and fflate takes them to 2099.
const earliestMs = Date.UTC(1980, 0, 2);
const latestMs = Date.UTC(2099, 11, 30);

// A .zip of the files ([{ name, data, mtime }]), each deflated.
export function writeArchive(files) {
  const input = {};
  for (const { name, data, mtime } of files) {
    input[name] = [data, { mtime: new Date(Math.min(latestMs, Math.max(earliestMs, mtime ?? Date.now()))) }];
  }
  return zipSync(input, { level: 9 });
}
