// The rules of the page's fingers, free of the page: which mouse buttons a finger gives, how a
// pinch moves the view, where a zoom onto a part of the picture lands, how the keys of a group
// are laid out, and what a text field's change types into the program's line.

// A finger that stays within slopPx of where it came down for longPressMs is the right button;
// one that moves away first draws with the left; one lifted before either is a left click. So a
// slow tap is a click and a drag is a stroke, whatever its start.
export const longPressMs = 500;
export const slopPx = 10;
export const maxZoom = 8;

const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
const middle = (a, b) => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });

// Fingers on the picture to mouse states and pinches. `to` gets mouse(x, y, buttons) for the
// program's mouse, tap() where any key does (anyKey), and pinchStart(a, b) / pinch(a, b) for two
// fingers, which zoom and pan and never draw. The caller calls due(t) longPressMs after a down.
export class Fingers {
  #to;
  #fingers = new Map();  // id -> { x, y }
  #mode = 'idle';  // pending (one finger, no button yet), left, right, pinch, lifting (after a pinch)
  #start = null;  // the finger that came down: { x, y, t }
  #last = null;
  anyKey = false;  // every key does the same and the mouse is not read: a tap is a key

  constructor(to) {
    this.#to = to;
  }

  get mode() { return this.#mode; }

  down(id, x, y, t) {
    this.#fingers.set(id, { x, y });
    if (this.#fingers.size === 1 && this.#mode === 'idle') {
      this.#mode = 'pending';
      this.#start = this.#last = { x, y, t };
      if (!this.anyKey) this.#to.mouse(x, y, 0);  // the cursor comes to the finger
      return;
    }
    if (this.#fingers.size !== 2) return;
    // A second finger: whatever the first was doing ends, without a click (a pinch again, after
    // one of its fingers was lifted).
    if (this.#mode === 'left' || this.#mode === 'right') this.#to.mouse(this.#last.x, this.#last.y, 0);
    this.#mode = 'pinch';
    this.#to.pinchStart(...this.#fingers.values());
  }

  move(id, x, y) {
    const finger = this.#fingers.get(id);
    if (!finger) return;
    finger.x = x;
    finger.y = y;
    if (this.#mode === 'pinch') {
      const [a, b] = this.#fingers.values();
      this.#to.pinch(a, b);
      return;
    }
    if (this.anyKey || !['pending', 'left', 'right'].includes(this.#mode)) return;
    if (this.#mode === 'pending') {
      if (distance(this.#start, finger) <= slopPx) return;
      this.#mode = 'left';
      this.#to.mouse(this.#start.x, this.#start.y, 1);
    }
    this.#last = { x, y };
    this.#to.mouse(x, y, this.#mode === 'left' ? 1 : 2);
  }

  due(t) {
    if (this.#mode !== 'pending' || this.anyKey || t - this.#start.t < longPressMs) return;
    this.#mode = 'right';
    this.#to.mouse(this.#start.x, this.#start.y, 2);
  }

  // `cancelled`: the browser took the finger (a gesture of its own, the page hidden).
  up(id, cancelled = false) {
    if (!this.#fingers.delete(id)) return;
    const left = this.#fingers.size;
    if (this.#mode === 'pending' && !cancelled) {
      if (this.anyKey) {
        this.#to.tap();
      } else {
        this.#to.mouse(this.#start.x, this.#start.y, 1);
        this.#to.mouse(this.#start.x, this.#start.y, 0);
      }
    } else if (this.#mode === 'left' || this.#mode === 'right') {
      this.#to.mouse(this.#last.x, this.#last.y, 0);
    }
    this.#mode = left === 0 ? 'idle' : 'lifting';
  }
}

// ---- the view: the picture zoomed and panned in its stage ------------------------------------
// A view is { z, x, y }: the zoom, and the picture's top-left corner in the stage (CSS pixels).
// `base` is the picture's size at 1x, `stage` the stage's.

// The picture covers the stage where it is larger, and is centred where it is smaller.
export function clampView(view, base, stage) {
  const z = Math.min(maxZoom, Math.max(1, view.z));
  const place = (at, size, room) => (size <= room ? (room - size) / 2 : Math.min(0, Math.max(room - size, at)));
  return { z, x: place(view.x, base.w * z, stage.w), y: place(view.y, base.h * z, stage.h) };
}

// Zoomed to `z` about `point` of the stage: the picture under it stays there.
export function zoomAbout(view, z, point, base, stage) {
  const k = Math.min(maxZoom, Math.max(1, z)) / view.z;
  return clampView({ z: view.z * k, x: point.x - (point.x - view.x) * k, y: point.y - (point.y - view.y) * k }, base, stage);
}

// Two fingers from (a0, b0), with the view `from`, now at (a, b): the picture under their middle
// follows it, zoomed as their spread.
export function pinchView(from, a0, b0, a, b, base, stage) {
  const m0 = middle(a0, b0), m = middle(a, b);
  const k = Math.min(maxZoom, Math.max(1, (from.z * distance(a, b)) / Math.max(1, distance(a0, b0)))) / from.z;
  return clampView({ z: from.z * k, x: m.x - (m0.x - from.x) * k, y: m.y - (m0.y - from.y) * k }, base, stage);
}

// The view onto `cells` (the program's part of the picture a finger works in, in picture pixels
// of `picture`): as large as the stage holds it whole, but each cell at least `fingerPx` CSS
// pixels each way; centred on it where it fits, from its start where it does not (the first of
// the colours, the grid's top row).
export function cellsView(cells, picture, base, stage, fingerPx = 24) {
  const sx = base.w / picture.w, sy = base.h / picture.h;
  const w = cells.columns * cells.pitch, h = cells.rows * cells.pitch;
  const whole = Math.min(stage.w / (w * sx), stage.h / (h * sy));
  const z = Math.min(maxZoom, Math.max(1, whole, fingerPx / (cells.pitch * Math.min(sx, sy))));
  const place = (start, size, scale, room) =>
    (size * scale * z <= room ? room / 2 - (start + size / 2) * scale * z : -start * scale * z);
  return clampView({ z, x: place(cells.column, w, sx, stage.w), y: place(cells.line, h, sy, stage.h) }, base, stage);
}

// ---- keys and lines -----------------------------------------------------------------------------

// A group's keys in rows: keys one after another that mean the same share a row (the four
// cursor keys).
export function keyRows(keys) {
  const rows = [];
  for (const key of keys) {
    const last = rows.at(-1);
    if (last && key.meaning !== null && last.meaning === key.meaning) last.keys.push(key);
    else rows.push({ keys: [key], meaning: key.meaning });
  }
  return rows;
}

// What turns the line `before` into `after` as a keyboard types it: so many Backspaces, then
// the characters. A device's keyboard may change a whole word at once (a correction).
export function lineEdits(before, after) {
  const a = [...before], b = [...after];
  let same = 0;
  while (same < a.length && same < b.length && a[same] === b[same]) same++;
  return { rubOut: a.length - same, typed: b.slice(same).join('') };
}
