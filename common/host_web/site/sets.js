// The programs' files as the page takes them (from a drop, an archive, the store): their names,
// the sets they form and how large they may be.

// A name as it may be kept: the last part of a path, nothing that climbs out of the directory,
// no control characters; null when nothing usable is left.
export function cleanName(name) {
  const base = String(name).split(/[\\/]/).pop();
  if (!base || base === '.' || base === '..' || /[\x00-\x1f\x7f]/.test(base)) return null;
  return base;
}

// The files of a set: the four a save writes, under one stem.
export const setExtensions = ['map', 'std', 'inf', 'dat'];

// The stem of a set's file ("cave" of "cave.map"), or null for any other name.
export function stemOf(name) {
  const m = /^(.*)\.([^.]*)$/.exec(name);
  return m && setExtensions.includes(m[2].toLowerCase()) ? m[1] : null;
}

// A name as a message shows it: control characters written out, so that a line stays one line.
export function shown(name) {
  return String(name).replace(/[\x00-\x1f\x7f]/g, (c) => '\\x' + c.charCodeAt(0).toString(16).padStart(2, '0'));
}

// The largest file of a set: a .map of 10,000 cells, each at most "-32768" and a CR LF (the
// editor writes a line feed alone; other tools may not). The other three are smaller. The
// programs read nothing else, and the page takes no larger file.
export const largestFileBytes = 80_000;
// What one archive may hold in all, inflated: a few hundred sets.
export const largestArchiveBytes = 16 * 1024 * 1024;
