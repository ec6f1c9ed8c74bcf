// The programs' current directory, kept in the browser's IndexedDB, and the .zip archives a set
// is exported and imported as.
'use strict';

const PixaneFiles = (() => {
  const dbName = 'pixane';
  const storeName = 'files';

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  let dbPromise = null;
  function db() {
    if (!dbPromise) {
      const open = indexedDB.open(dbName, 1);
      open.onupgradeneeded = () => open.result.createObjectStore(storeName);
      dbPromise = request(open);
    }
    return dbPromise;
  }

  // Every file kept: a Map of name to { data: Uint8Array, mtime: ms }.
  async function readAll() {
    const d = await db();
    const t = d.transaction(storeName, 'readonly');
    const store = t.objectStore(storeName);
    const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    const files = new Map();
    keys.forEach((k, i) => files.set(k, values[i]));
    return files;
  }

  // The whole directory in one transaction: a set saved together is kept together or not at all.
  async function writeAll(files) {
    const d = await db();
    const t = d.transaction(storeName, 'readwrite');
    const store = t.objectStore(storeName);
    store.clear();
    for (const [name, f] of files) store.put(f, name);
    return new Promise((resolve, reject) => {
      t.oncomplete = () => resolve();
      t.onerror = t.onabort = () => reject(t.error);
    });
  }

  // A name as it may be kept: the last part of a path, nothing that climbs out of the directory.
  function cleanName(name) {
    const base = String(name).split(/[\\/]/).pop();
    if (!base || base === '.' || base === '..' || /[\x00-\x1f]/.test(base)) return null;
    return base;
  }

  // The files of a set: the four a save writes, under one stem.
  const setExtensions = ['map', 'std', 'inf', 'dat'];
  function stemOf(name) {
    const m = /^(.*)\.([^.]*)$/.exec(name);
    return m && setExtensions.includes(m[2].toLowerCase()) ? m[1] : null;
  }

  const crcTable = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();
  function crc32(data) {
    let c = 0xffffffff;
    for (let i = 0; i < data.length; i++) c = crcTable[(c ^ data[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function dosTime(ms) {
    const d = new Date(ms);
    const time = (d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1);
    const date = (Math.max(0, d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate();
    return [time, date];
  }

  // A .zip of the files, stored as they are (they are small, and every system opens such a zip).
  function zip(entries) {
    const enc = new TextEncoder();
    const locals = [];
    const centrals = [];
    let offset = 0;
    for (const { name, data, mtime } of entries) {
      const n = enc.encode(name);
      const crc = crc32(data);
      const [time, date] = dosTime(mtime ?? Date.now());
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      local.setUint16(4, 10, true);
      local.setUint16(6, 0x0800, true);  // names in UTF-8
      local.setUint16(10, time, true);
      local.setUint16(12, date, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, data.length, true);
      local.setUint32(22, data.length, true);
      local.setUint16(26, n.length, true);
      const central = new DataView(new ArrayBuffer(46));
      central.setUint32(0, 0x02014b50, true);
      central.setUint16(4, 20, true);
      central.setUint16(6, 10, true);
      central.setUint16(8, 0x0800, true);
      central.setUint16(12, time, true);
      central.setUint16(14, date, true);
      central.setUint32(16, crc, true);
      central.setUint32(20, data.length, true);
      central.setUint32(24, data.length, true);
      central.setUint16(28, n.length, true);
      central.setUint32(42, offset, true);
      locals.push(local, n, data);
      centrals.push(central, n);
      offset += 30 + n.length + data.length;
    }
    const size = centrals.reduce((s, p) => s + p.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, entries.length, true);
    end.setUint16(10, entries.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return new Blob([...locals, ...centrals, end], { type: 'application/zip' });
  }

  // The files of a .zip (stored or deflated); throws with a message on a damaged one.
  async function unzip(bytes) {
    const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--) {
      if (v.getUint32(i, true) === 0x06054b50) { end = i; break; }
    }
    if (end < 0) throw new Error('not a zip archive');
    const count = v.getUint16(end + 10, true);
    let p = v.getUint32(end + 16, true);
    const dec = new TextDecoder();
    const out = [];
    for (let i = 0; i < count; i++) {
      if (p + 46 > bytes.length || v.getUint32(p, true) !== 0x02014b50) throw new Error('damaged zip archive');
      const method = v.getUint16(p + 10, true);
      const crc = v.getUint32(p + 16, true);
      const packed = v.getUint32(p + 20, true);
      const nameLength = v.getUint16(p + 28, true);
      const extra = v.getUint16(p + 30, true) + v.getUint16(p + 32, true);
      const local = v.getUint32(p + 42, true);
      const name = dec.decode(bytes.subarray(p + 46, p + 46 + nameLength));
      p += 46 + nameLength + extra;
      if (name.endsWith('/')) continue;
      if (local + 30 > bytes.length || v.getUint32(local, true) !== 0x04034b50) throw new Error('damaged zip archive');
      const start = local + 30 + v.getUint16(local + 26, true) + v.getUint16(local + 28, true);
      if (start + packed > bytes.length) throw new Error('damaged zip archive');
      let data = bytes.slice(start, start + packed);
      if (method === 8) {
        const s = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
        data = new Uint8Array(await new Response(s).arrayBuffer());
      } else if (method !== 0) {
        throw new Error(name + ': packed in a way this page cannot read');
      }
      if (crc32(data) !== crc) throw new Error(name + ': damaged in the archive');
      out.push({ name, data });
    }
    return out;
  }

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  return { readAll, writeAll, cleanName, stemOf, zip, unzip, download, crc32 };
})();
