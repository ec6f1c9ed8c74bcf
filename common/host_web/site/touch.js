// Fingers and keys on screen, loaded on a touch screen or where the keys are asked for: a tap or
// a drag on the picture is the left button, a long press the right (touch_rules.js), two fingers
// zoom and pan, and the keys the program's current screen takes are buttons beside the picture
// (PROGRAM_tables.js, printed from the program's own tables). A line the program reads comes from
// a text field, which brings up the device's own keyboard.
import { Fingers, cellsView, clampView, keyRows, lineEdits, longPressMs, pinchView, zoomAbout } from './touch_rules.js';

const $ = (id) => document.getElementById(id);

function element(tag, props = {}, ...children) {
  const e = Object.assign(document.createElement(tag), props);
  e.append(...children);
  return e;
}

// `page`: what page.js lends: the program's name, the canvas and its stage, pointer(clientX,
// clientY, buttons) for the program's mouse, key(usage, shift) for a key pressed and released,
// wake() at a touch (the sound), refit() after the layout changed, keysNow() (the screen that
// stands, and whether a line is read), keysAsked (the keys on screen or not where asked; by
// default, on a touch screen).
export async function touchPage(page) {
  const style = element('link', { rel: 'stylesheet', href: 'touch.css' });
  const styled = new Promise((ok) => { style.onload = style.onerror = ok; });
  document.head.append(style);
  const [tables] = await Promise.all([import(`./${page.program}_tables.js`), styled]);
  const { typing } = tables;
  const screens = tables.screens.map((s) => ({
    ...s, groups: s.groups.map((g) => ({ ...g, keys: g.keys.map(([name, usage, meaning, shift]) => ({ name, usage, meaning, shift })) })),
  }));
  const { canvas, stage } = page;
  const panel = $('keys'), bar = $('zoom');
  const touchScreen = matchMedia('(any-pointer: coarse)').matches;

  // ---- the view ---------------------------------------------------------------------------------

  let base = { w: canvas.clientWidth, h: canvas.clientHeight };  // the picture at 1x, as page.js fits it
  let view = null;  // { z, x, y } when zoomed in; null at 1x, which page.js centres
  const stageSize = () => ({ w: stage.clientWidth, h: stage.clientHeight });
  const whole = () => clampView({ z: 1, x: 0, y: 0 }, base, stageSize());
  const picture = { w: 320, h: 200 };  // the pixels the cells are given in, whatever the canvas holds

  function show(next) {
    view = next && next.z > 1.001 ? next : null;
    const s = canvas.style;
    if (!view) {
      s.position = s.left = s.top = '';
      s.width = base.w + 'px';
      s.height = base.h + 'px';
      return;
    }
    s.position = 'absolute';
    s.left = view.x + 'px';
    s.top = view.y + 'px';
    s.width = base.w * view.z + 'px';
    s.height = base.h * view.z + 'px';
  }

  const stagePoint = (p) => {
    const r = stage.getBoundingClientRect();
    return { x: p.x - r.left, y: p.y - r.top };
  };
  const centre = () => ({ x: stage.clientWidth / 2, y: stage.clientHeight / 2 });
  let lastTouch = null;  // where a finger last worked: the zoom buttons zoom about it

  // ---- fingers on the picture -------------------------------------------------------------------

  let pinchFrom = null;
  const fingers = new Fingers({
    mouse: (x, y, buttons) => page.pointer(x, y, buttons),
    tap: () => press(screenNow().groups[0].keys[0]),
    pinchStart: (a, b) => { pinchFrom = { view: view ?? whole(), a: stagePoint(a), b: stagePoint(b) }; },
    pinch: (a, b) => show(pinchView(pinchFrom.view, pinchFrom.a, pinchFrom.b, stagePoint(a), stagePoint(b), base, stageSize())),
  });
  let timer = 0;
  const handlers = {
    pointerdown(e) {
      page.wake();
      fingers.down(e.pointerId, e.clientX, e.clientY, e.timeStamp);
      lastTouch = stagePoint({ x: e.clientX, y: e.clientY });
      clearTimeout(timer);
      if (fingers.mode === 'pending') {
        const t = e.timeStamp;
        timer = setTimeout(() => {
          fingers.due(t + longPressMs);
          if (fingers.mode === 'right') navigator.vibrate?.(15);
        }, longPressMs);
      }
    },
    pointermove(e) { fingers.move(e.pointerId, e.clientX, e.clientY); },
    pointerup(e) { fingers.up(e.pointerId); },
    pointercancel(e) { fingers.up(e.pointerId, true); },
  };
  // Ahead of page.js's own handlers, which take the mouse and the pen as they come.
  for (const [type, handle] of Object.entries(handlers)) {
    stage.addEventListener(type, (e) => {
      // The stage around the picture too: the host puts a finger there at the picture's edge.
      if (e.pointerType !== 'touch' || (e.target !== canvas && e.target !== stage)) return;
      e.stopPropagation();
      e.preventDefault();
      handle(e);
    }, { capture: true, passive: false });
  }

  // ---- the zoom buttons --------------------------------------------------------------------------

  const zoomBy = (k) => {
    const now = view ?? whole();
    show(zoomAbout(now, now.z * k, lastTouch ?? centre(), base, stageSize()));
  };
  const zoomButton = (text, label, action) => {
    const b = element('button', { textContent: text, type: 'button', title: label });
    b.setAttribute('aria-label', label);
    b.onclick = action;
    return b;
  };
  const cellsButtons = element('span');
  bar.append(zoomButton('−', 'Zoom out', () => zoomBy(0.5)), zoomButton('+', 'Zoom in', () => zoomBy(2)),
    zoomButton('1×', 'The whole picture', () => show(null)), cellsButtons);

  // ---- keys on screen --------------------------------------------------------------------------

  let screen = 0, line = false;
  const screenNow = () => screens[screen] ?? screens[0];
  const backspace = screens.flatMap((s) => s.groups).flatMap((g) => g.keys).find((k) => k.name === 'Backspace');

  function press(key) {
    page.key(key.usage, !!key.shift);
    if (!field) return;
    // The keys that end or change the line change the field with it.
    if (key.name === 'Enter' || key.name === 'Esc') typed = field.value = '';
    if (key.name === 'Backspace') typed = field.value = [...typed].slice(0, -1).join('');
  }

  // A line: what is typed in the field reaches the program as keys, one a character.
  let field = null, typed = '';
  function lineField() {
    const f = element('input', { type: 'text', id: 'line', autocomplete: 'off', spellcheck: false, enterKeyHint: 'done' });
    f.setAttribute('autocapitalize', 'off');
    f.setAttribute('autocorrect', 'off');
    f.setAttribute('aria-label', 'The line the program reads');
    f.addEventListener('input', () => {
      const { rubOut, typed: more } = lineEdits(typed, f.value);
      for (let i = 0; i < rubOut && backspace; i++) page.key(backspace.usage, false);
      let kept = [...typed].slice(0, [...typed].length - rubOut).join('');
      for (const ch of more) {
        const k = typing[ch];
        if (!k) continue;  // a character the PC's keyboard does not type
        page.key(k[0], k[1] === 1);
        kept += ch;
      }
      typed = f.value = kept;
    });
    f.addEventListener('keydown', (e) => {
      const key = screenNow().groups.flatMap((g) => g.keys).find((k) => k.name === (e.key === 'Escape' ? 'Esc' : e.key));
      if (!key || !['Enter', 'Esc'].includes(key.name)) return;
      e.preventDefault();
      press(key);
    });
    return f;
  }

  function render() {
    const s = screenNow();
    fingers.anyKey = s.anyKey;
    const parts = [];
    if (line) {
      field = lineField();
      typed = '';
      parts.push(field);
    } else {
      field = null;
    }
    let n = 0;
    for (const group of s.groups) {
      const rows = keyRows(group.keys).map((row) => {
        const keys = row.keys.map((k) => {
          const b = element('button', { className: 'key', type: 'button', textContent: k.name });
          b.onclick = () => press(k);
          // The field keeps the focus (and the device its keyboard) while keys are pressed.
          b.addEventListener('mousedown', (e) => e.preventDefault());
          return b;
        });
        const div = element('div', { className: 'row' }, ...keys);
        if (row.meaning) {
          const id = `key-meaning-${n++}`;
          div.append(element('span', { className: 'meaning', id, textContent: row.meaning }));
          for (const b of keys) b.setAttribute('aria-describedby', id);
        }
        return div;
      });
      parts.push(element('section', { className: 'group' }, element('h2', { textContent: group.title }), ...rows));
    }
    panel.replaceChildren(...parts);
    cellsButtons.replaceChildren(...s.cells.map((c) =>
      zoomButton(c.name, `Zoom on the ${c.name}`, () => show(cellsView(c, picture, base, stageSize())))));
    if (field && shown) field.focus();
  }

  // ---- shown or not ------------------------------------------------------------------------------

  let shown = page.keysAsked ?? matchMedia('(pointer: coarse)').matches;
  function showKeys() {
    document.body.classList.toggle('keys', shown);
    panel.hidden = !shown;
    bar.hidden = !shown && !touchScreen;
    $('keys-toggle').setAttribute('aria-pressed', String(shown));
    page.refit();
  }
  [screen, line] = page.keysNow();
  render();
  showKeys();

  return {
    keys(newScreen, newLine) {
      if (newScreen === screen && newLine === line) return;
      screen = newScreen;
      line = newLine;
      render();
    },
    // page.js fitted the picture at 1x: the view keeps its place on it.
    fitted(w, h) {
      const k = base.w ? w / base.w : 1;
      base = { w, h };
      if (view) show(clampView({ z: view.z, x: view.x * k, y: view.y * k }, base, stageSize()));
    },
    toggleKeys() {
      shown = !shown;
      localStorage.setItem('pixane.keysOnScreen', shown ? '1' : '0');
      showKeys();
    },
  };
}
