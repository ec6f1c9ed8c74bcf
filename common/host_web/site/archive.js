// The .zip archives a set is exported and imported as, through fflate. An archive is input: what
// it says of its files is checked before anything is inflated, and an archive that would take
// more than the files of sets may hold is refused whole, in one line.
import { unzipSync, zipSync } from 'fflate';
import { cleanName, largestArchiveBytes, largestFileBytes, shown } from './sets.js';

// The most a deflate stream of `n` bytes takes, with room for any ordinary encoder (zlib's
// conservative bound, and stored blocks as small as any tool writes them). More is not one file
// of `n` bytes but a longer stream cut short, or one shared with other entries.
function packedBound(n) {
  return n + (n >> 3) + (n >> 6) + 64;
}

// The end record's count of files and the directory's place: the zip64 forms of both, which no
// archive of sets needs, send fflate through extra fields it would search without end.
function usesZip64(bytes) {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let e = bytes.length - 22; e >= 0 && bytes.length - e <= 65557; e--) {
    if (v.getUint32(e, true) === 0x06054b50) return v.getUint16(e + 8, true) === 0xffff || v.getUint16(e + 10, true) === 0xffff || v.getUint32(e + 16, true) === 0xffffffff;
  }
  return false;  // no end record: fflate says so
}

// The files of an archive as [{ name, data }], and a line for each entry left out (a name the
// programs cannot use). Throws with one line when the archive is damaged or past the bounds;
// nothing is inflated then.
export function readArchive(bytes) {
  if (bytes.length > largestArchiveBytes) throw new Error(`${bytes.length} bytes, more than an archive of sets may be (${largestArchiveBytes})`);
  if (usesZip64(bytes)) throw new Error('a zip64 archive, which sets never need');
  const listed = [];
  try {
    unzipSync(bytes, { filter: (f) => { listed.push(f); return false; } });
  } catch {
    throw new Error('not a zip archive, or a damaged one');
  }
  const entries = listed.filter((f) => !f.name.endsWith('/'));  // folders hold nothing
  let total = 0;
  for (const f of entries) {
    if (f.compression !== 0 && f.compression !== 8) throw new Error(`${shown(f.name)}: packed in a way this page cannot read`);
    if (f.originalSize > largestFileBytes) throw new Error(`${shown(f.name)} would be ${f.originalSize} bytes, more than a file of a set may be (${largestFileBytes})`);
    const packedOk = f.compression === 0 ? f.size === f.originalSize : f.size <= packedBound(f.originalSize);
    if (!packedOk) throw new Error(`${shown(f.name)}: damaged in the archive (${f.size} bytes packed for ${f.originalSize})`);
    total += f.originalSize;
  }
  if (total > largestArchiveBytes) throw new Error(`its files would be ${total} bytes in all, more than an archive of sets may hold (${largestArchiveBytes})`);

  const skipped = [];
  const named = new Map();
  for (const f of entries) {
    const name = cleanName(f.name);
    if (!name) skipped.push(`${shown(f.name)}: not a file name the programs can use`);
    else if (named.has(name)) throw new Error(`two files named ${shown(name)}`);
    else named.set(name, f);
  }
  let inflated;
  try {
    const wanted = new Set([...named.values()].map((f) => f.name));
    inflated = unzipSync(bytes, { filter: (f) => wanted.has(f.name) });
  } catch {
    throw new Error('damaged in the archive');
  }
  const files = [];
  for (const [name, f] of named) {
    const data = inflated[f.name];
    // A stream that ends before its size is a damaged one.
    if (!data || data.length !== f.originalSize) throw new Error(`${shown(f.name)}: damaged in the archive`);
    files.push({ name, data });
  }
  return { files, skipped };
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
