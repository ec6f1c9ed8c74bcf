// The sets that recovery records of earlier visits hold (rescue.js), put into the store at the
// start of a visit: fetched only when there is a record. A record is input: taken only when it is
// the four files the editor's rescue writes, as it writes them.
import { largestFileBytes } from './sets.js';
import { reason } from './store.js';

const rescueStem = /^rescue([1-9][0-9]?)$/;
const extensions = ['map', 'std', 'inf', 'dat'];
// The editor's files: 100 records of 272 bytes (.inf), their 256 pixels each (.std), the row
// table of 10 rows of 66 bytes (.dat), the map as 10000 numbers, one a line (.map).
const records = 100, recordBytes = 272, pixelsAt = 12, rowBytes = 66, slotsAt = 26;

// The editor's .map: 10000 lines of a 16-bit number each, as "%d\n" writes it.
function isMap(bytes) {
  const lines = new TextDecoder('latin1').decode(bytes).split('\n');
  if (lines.length !== 10001 || lines[10000] !== '') return false;
  for (let i = 0; i < 10000; i++) {
    if (!/^(0|-?[1-9][0-9]{0,4})$/.test(lines[i])) return false;
    const n = Number(lines[i]);
    if (n < -32768 || n > 32767) return false;
  }
  return true;
}

// The set a recovery record holds, { stem, files: [{ name, data }] }, or null when it is not what
// the editor's rescue writes: the names, the sizes, the .std the pixels of the .inf's records, the
// .dat's slots each at its own record, the .map the editor's text.
export function checkedRescue(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  const stem = value?.stem;
  if (typeof stem !== 'string' || !rescueStem.test(stem) || typeof value.files !== 'object' || !value.files) return null;
  const names = Object.keys(value.files).sort();
  if (names.join() !== extensions.map((e) => `${stem}.${e}`).sort().join()) return null;
  const data = {};
  for (const ext of extensions) {
    const b64 = value.files[`${stem}.${ext}`];
    if (typeof b64 !== 'string' || b64.length > (largestFileBytes * 4) / 3 + 4) return null;
    try {
      data[ext] = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    } catch {
      return null;
    }
  }
  if (data.inf.length !== records * recordBytes || data.std.length !== records * 256 || data.dat.length !== 10 * rowBytes) return null;
  for (let k = 0; k < records; k++) {
    const pixels = data.inf.subarray(k * recordBytes + pixelsAt, k * recordBytes + pixelsAt + 256);
    if (!pixels.every((p, i) => p === data.std[k * 256 + i])) return null;
  }
  const dat = new DataView(data.dat.buffer);
  for (let r = 0; r < 10; r++) for (let s = 0; s < 10; s++) {
    const at = r * rowBytes + slotsAt + 4 * s;
    if (dat.getUint16(at, true) !== (r * 10 + s) * recordBytes || dat.getUint16(at + 2, true) !== 0) return null;
  }
  if (!isMap(data.map)) return null;
  return { stem, files: extensions.map((ext) => ({ name: `${stem}.${ext}`, data: data[ext] })) };
}

// The first rescueN of which `exists(name)` finds no file, or null.
export function freeRescueStem(exists) {
  for (let n = 1; n <= 99; n++) {
    if (!extensions.some((ext) => exists(`rescue${n}.${ext}`))) return `rescue${n}`;
  }
  return null;
}

// The sets kept by the records under `keys` go into the store, under their names unless the names
// hold something else by now; `status(line)` says what became of them.
export async function recover(keys, files, status) {
  const lines = [];
  // In the order they were made: the key holds the time.
  for (const key of keys.sort()) {
    const text = localStorage.getItem(key);
    if (text === null) continue;  // another tab took it
    // Taken before anything waits, so that another tab opening now does not take it too.
    localStorage.removeItem(key);
    const set = checkedRescue(text);
    if (!set) {
      lines.push('Left out a record of unsaved work in this browser that is not what the editor writes.');
      continue;
    }
    // Already among the files (the rescue the page's leaving wrote, under its name or another):
    // nothing to add.
    const holds = (stem) => set.files.every((f) => {
      const there = files.read(f.name.replace(set.stem, stem));
      return there && there.length === f.data.length && there.every((b, i) => b === f.data[i]);
    });
    let stem = [set.stem, ...Array.from({ length: 99 }, (_, n) => `rescue${n + 1}`)].find(holds);
    if (!stem) {
      stem = freeRescueStem((name) => files.exists(name));
      if (!stem) {
        localStorage.setItem(key, text);
        lines.push('Could not keep the work left unsaved at the last visit: rescue1 to rescue99 are all taken.');
        continue;
      }
      try {
        await files.keep(set.files.map((f) => ({ name: f.name.replace(set.stem, stem), data: f.data })));
      } catch (err) {
        localStorage.setItem(key, text);
        lines.push(`Could not keep the work left unsaved at the last visit: ${reason(err)}`);
        continue;
      }
    }
    lines.push(`The work left unsaved when this page was last left is kept as ${stem} (l ${stem} loads it).`);
  }
  if (lines.length) status(lines.join(' '));
}
