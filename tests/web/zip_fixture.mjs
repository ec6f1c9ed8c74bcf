// Archives made for the tests, as a hostile or careless tool may write them: any sizes, CRCs,
// methods and shared data, written field by field.
import { deflateRawSync, gzipSync } from 'node:zlib';

// The CRC-32 of `bytes`, as zlib puts it in a gzip stream's trailer.
export const crc32 = (bytes) => { const z = gzipSync(bytes); return z.readUInt32LE(z.length - 8); };

// An archive as a hostile or careless tool may write one. Each entry: { name, data (the bytes
// after its local header), method (8), size (data's length), originalSize, crc, sharing (the
// index of an earlier entry whose local header and data it points at) };
// `zip64`: the end record's count says "see the zip64 record".
export function zipOf(entries, { zip64 = false } = {}) {
  const parts = [];
  const central = [];
  const offsets = [];
  let at = 0;
  for (const [i, e] of entries.entries()) {
    const name = Buffer.from(e.name);
    const method = e.method ?? 8;
    const size = e.size ?? e.data.length;
    const header = (signature, length) => {
      const b = Buffer.alloc(length);
      b.writeUInt32LE(signature, 0);
      return b;
    };
    if (e.sharing === undefined) {
      const local = header(0x04034b50, 30);
      local.writeUInt16LE(20, 4);
      local.writeUInt16LE(method, 8);
      local.writeUInt32LE(e.crc ?? 0, 14);
      local.writeUInt32LE(size, 18);
      local.writeUInt32LE(e.originalSize, 22);
      local.writeUInt16LE(name.length, 26);
      offsets[i] = at;
      parts.push(local, name, e.data);
      at += 30 + name.length + e.data.length;
    } else {
      offsets[i] = offsets[e.sharing];
    }
    const c = header(0x02014b50, 46);
    c.writeUInt16LE(20, 4);
    c.writeUInt16LE(20, 6);
    c.writeUInt16LE(method, 10);
    c.writeUInt32LE(e.crc ?? 0, 16);
    c.writeUInt32LE(size, 20);
    c.writeUInt32LE(e.originalSize, 24);
    c.writeUInt16LE(name.length, 28);
    c.writeUInt32LE(offsets[i], 42);
    central.push(c, name);
  }
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(zip64 ? 0xffff : entries.length, 8);
  end.writeUInt16LE(zip64 ? 0xffff : entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(at, 16);
  return new Uint8Array(Buffer.concat([...parts, directory, end]));
}

export const zeros = (n) => deflateRawSync(Buffer.alloc(n));
export const deflated = (bytes) => ({ data: deflateRawSync(bytes), originalSize: bytes.length, crc: crc32(bytes) });
