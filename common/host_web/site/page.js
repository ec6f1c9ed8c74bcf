// The page's side of the web host: the canvas, the keys and the mouse, the sound, the files, and
// the program's start and end. The program itself (PROGRAM.js + .wasm) asks for these through
// Module.host; see common/host_web/web_host.cpp.
import { filesPanel } from './files_panel.js';
import { KeptFiles } from './kept_files.js';
import { pageKeys } from './keys.js';
import { recorder } from './record.js';
import { pageRescue } from './rescue.js';

{
  const boot = window.pixaneBoot;
  const program = boot.program;
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  const g = canvas.getContext('2d', { alpha: false });
  // The tables the page shares with the web host, printed from its C++ by the build: the keys'
  // places, the host's own keys, the event records.
  let shared = null;
  const sharedLoaded = import('./host_tables.js').then((m) => { shared = m; });

  // What the page measured, for the benchmark and the tests.
  const stats = window.pixaneStats = { firstPictureMs: null, draws: 0, retraces: [], speakerLog: [], status: null, output: [] };

  for (const a of $('programs').querySelectorAll('a')) {
    if (a.textContent === program) a.setAttribute('aria-current', 'page');
  }

  // ---- the picture ----------------------------------------------------------------------------

  // 4:3 as the monitor showed it, or square pixels (?aspect=square).
  const square = params.get('aspect') === 'square';
  function fit() {
    const r = stage.getBoundingClientRect();
    const ratio = square ? canvas.width / canvas.height : 4 / 3;
    const dpr = window.devicePixelRatio || 1;
    let w = Math.min(r.width, r.height * ratio);
    w = Math.floor(w * dpr) / dpr;
    const h = Math.floor((w / ratio) * dpr) / dpr;
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    touch.ui?.fitted(w, h);
  }
  new ResizeObserver(fit).observe(stage);

  function draw(rgba, w, h) {
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      fit();
    }
    g.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), w, h), 0, 0);
    stats.draws++;
    if (stats.firstPictureMs === null) stats.firstPictureMs = performance.now();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen?.().catch(() => {});
  }
  $('full').onclick = toggleFullscreen;

  // ---- input ----------------------------------------------------------------------------------

  const events = [];  // records of shared.eventInts numbers, taken by the program
  function post(...record) {
    while (record.length < shared.eventInts) record.push(0);
    events.push(record);
    if (waiting && waiting.wakeOnInput) waiting.finish();
  }
  function takeEvents(heap, at, max) {
    const n = Math.min(max, events.length);
    for (let i = 0; i < n; i++) heap.set(events[i], at + i * shared.eventInts);
    events.splice(0, n);
    return n;
  }

  // The character the user's layout prints on a key without modifiers, where the browser tells.
  let layout = null;
  navigator.keyboard?.getLayoutMap?.().then((m) => { layout = m; }, () => {});
  function printed(e) {
    const fromLayout = layout?.get(e.code);
    if (fromLayout && [...fromLayout].length === 1) return fromLayout.codePointAt(0);
    if ([...e.key].length !== 1) return 0;
    if (!e.shiftKey) return e.key.codePointAt(0);
    const lower = e.key.toLowerCase();
    return lower !== e.key && /^[a-z]$/.test(lower) ? lower.codePointAt(0) : 0;
  }

  function keyRecord(kind, e, usage) {
    const m = shared.keyMods;
    const mods = (e.shiftKey ? m.shift : 0) | (e.getModifierState('CapsLock') ? m.capsLock : 0) |
      (e.getModifierState('NumLock') ? m.numLock : 0) | (e.ctrlKey ? m.ctrl : 0) | (e.altKey ? m.alt : 0) |
      (e.metaKey ? m.meta : 0);
    post(kind, usage, printed(e), mods);
  }
  // Every key goes to the web host, which decides what it does (host_kit/host_keys.h). The
  // page keeps from the browser the host's own keys and every key the program may get: those
  // without Ctrl, Alt or the system key (F1 help, F5 reload, the arrows, Esc, Backspace...); the
  // others are the browser's.
  function keptFromBrowser(e, usage) {
    if (shared.hostKeys[usage]?.[(e.shiftKey ? 1 : 0) + (e.altKey ? 2 : 0)]) return true;
    return usage !== 0 && !(e.ctrlKey || e.altKey || e.metaKey);
  }

  window.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLInputElement) return;
    if (!running) {
      if (e.key === 'Enter' && !$('ended').hidden) { e.preventDefault(); restart(); }
      return;
    }
    sound.start();
    const usage = shared.usages[e.code] ?? 0;
    if (keptFromBrowser(e, usage)) e.preventDefault();
    if (!e.repeat) keyRecord(shared.events.keyDown, e, usage);  // the program's keyboard repeats at its own rate
  });
  window.addEventListener('keyup', (e) => {
    if (!running) return;
    const usage = shared.usages[e.code] ?? 0;
    if (keptFromBrowser(e, usage)) e.preventDefault();
    keyRecord(shared.events.keyUp, e, usage);
  });
  window.addEventListener('blur', () => { if (running) post(shared.events.focusLost); });

  // The mouse in sixteenths of a CSS pixel over the canvas; the program makes driver units.
  function pointer(clientX, clientY, buttons) {
    const r = canvas.getBoundingClientRect();
    post(shared.events.mouse, Math.floor((clientX - r.left) * 16), Math.floor((clientY - r.top) * 16), buttons & 7,
      Math.round(r.width * 16), Math.round(r.height * 16));
  }
  const mouse = (e) => pointer(e.clientX, e.clientY, e.buttons);
  canvas.addEventListener('pointermove', (e) => { if (running) mouse(e); });
  canvas.addEventListener('pointerdown', (e) => {
    sound.start();
    canvas.setPointerCapture(e.pointerId);  // a stroke goes on when it leaves the canvas
    e.preventDefault();
    if (running) mouse(e);
  });
  canvas.addEventListener('pointerup', (e) => { if (running) mouse(e); });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('mousedown', (e) => e.preventDefault());  // no middle-button scrolling
  canvas.addEventListener('auxclick', (e) => e.preventDefault());

  // ---- fingers and keys on screen (touch.js) ---------------------------------------------------

  // Loaded on a touch screen, or when the keys on screen are asked for (the Keys button,
  // ?keys-on-screen=1). The web host tells which of the program's screens stands, and whether it
  // reads a line; the keys shown follow.
  const touch = { ui: null, loading: null, keys: [0, false] };
  const touchPage = {
    program, canvas, stage,
    pointer(clientX, clientY, buttons) { if (running) pointer(clientX, clientY, buttons); },
    // true or false where asked (?keys-on-screen=1 or 0, or the Keys button before), else null
    keysAsked: params.has('keys-on-screen') ? params.get('keys-on-screen') !== '0'
      : { 1: true, 0: false }[localStorage.getItem('pixane.keysOnScreen')] ?? null,
    // A key at the place of a US keyboard, which prints nothing the host must go by.
    key(usage, shift) {
      if (!running) return;
      sound.start();
      const m = shared.keyMods, mods = (shift ? m.shift : 0) | m.numLock;
      post(shared.events.keyDown, usage, 0, mods);
      post(shared.events.keyUp, usage, 0, mods);
    },
    wake: () => sound.start(),
    refit: fit,
    keysNow: () => touch.keys,
  };
  const loadTouch = () => (touch.loading ??= import('./touch.js').then((m) => m.touchPage(touchPage)).then((ui) => (touch.ui = ui)));
  if (matchMedia('(any-pointer: coarse)').matches || touchPage.keysAsked) loadTouch();
  $('keys-toggle').onclick = () => loadTouch().then((ui) => ui.toggleKeys());

  // ---- sleeping -------------------------------------------------------------------------------

  // setTimeout counts whole milliseconds and fires a little late, by an amount that is learnt
  // and allowed for. A sleep always ends in a task of its own, so that the browser has its
  // thread between any two runs of the program: a timer's, or a message-channel turn's when
  // there is nothing to wait. Every task is a wake of the page's thread (at rest the editor
  // sleeps a hundred times a second), so a sleep costs one timer when it can. But a timer set
  // from a timer's task, five deep, waits at least 4 ms: a shorter one is set from a turn.
  // A sleep that may end `earlyMs` before its deadline ends on the first task within that; the
  // others wait the deadline out.
  const channel = new MessageChannel();
  const clampMs = 4;
  let waiting = null;
  let leaving = false;  // the page goes away: a sleep ends at once, in this turn (rescue.js)
  let timerLate = 0.3;  // ms, a running mean
  channel.port1.onmessage = () => waiting?.check(true);
  function sleep(deadlineMs, wakeOnInput, earlyMs) {
    return new Promise((resolve) => {
      const w = {
        wakeOnInput,
        timer: 0,
        finish() {
          clearTimeout(w.timer);
          if (waiting === w) waiting = null;
          resolve();
        },
        // `inTurn`: called from a message-channel turn, where a timer of any length keeps it.
        check(inTurn) {
          if (waiting !== w) return;
          if (leaving) {
            w.finish();
            return;
          }
          const now = performance.now();
          const left = deadlineMs - now;
          if (left <= earlyMs || (wakeOnInput && events.length)) {
            if (inTurn) w.finish();
            else channel.port2.postMessage(0);
            return;
          }
          const ms = Math.max(0, Math.round(left - timerLate));
          if (ms < clampMs && !inTurn) {
            channel.port2.postMessage(0);
            return;
          }
          w.timer = setTimeout(() => {
            timerLate += 0.1 * (Math.min(performance.now() - now - ms, 4) - timerLate);
            w.fired();
          }, ms);
        },
        // A timer's task: the sleep ends here, or waits on.
        fired() {
          const left = deadlineMs - performance.now();
          if (left <= earlyMs || (wakeOnInput && events.length)) w.finish();
          else w.check(false);
        },
      };
      waiting = w;
      w.check(false);
    });
  }

  // ---- sound ----------------------------------------------------------------------------------

  // A square wave through Web Audio. Each change is placed on the sound's clock at the moment
  // the program made it, a fixed latency later, so that a 20 ms click stays 20 ms long.
  const sound = (() => {
    let ctx = null, osc = null, gain = null;
    let hz = 0;
    let resting = 0;
    const latency = 0.03;
    // The program's clock to the sound's, by one offset kept while the two agree: the changes
    // then keep the program's spacing exactly. It is set again when they drift apart (a rest,
    // a page in the background).
    let offset = null;
    function when(atMs) {
      const ahead = offset === null ? -1 : atMs / 1000 + offset - ctx.currentTime;
      if (ahead < latency / 3 || ahead > 3 * latency) offset = ctx.currentTime + latency - atMs / 1000;
      return Math.max(ctx.currentTime, atMs / 1000 + offset);
    }
    function apply(atMs) {
      const t = when(atMs);
      if (hz > 0) osc.frequency.setValueAtTime(hz, t);
      gain.gain.setValueAtTime(hz > 0 ? 0.12 : 0, t);
    }
    // A running sound device costs a few per cent of a core even in silence: it is let rest
    // a second after the speaker goes quiet, and woken at the next tone.
    function rest() {
      clearTimeout(resting);
      if (hz === 0) resting = setTimeout(() => { if (hz === 0 && ctx.state === 'running') ctx.suspend(); }, 1000);
    }
    return {
      // Browsers let a page sound only after the user has pressed something.
      start() {
        if (ctx) return;
        try {
          ctx = new AudioContext({ latencyHint: 'interactive' });
        } catch {
          return;
        }
        osc = ctx.createOscillator();
        osc.type = 'square';
        gain = ctx.createGain();
        gain.gain.value = 0;
        osc.connect(gain).connect(ctx.destination);
        osc.start();
        apply(performance.now());
        rest();
      },
      set(newHz, atMs) {
        hz = newHz;
        if (stats.speakerLog.length < 100000) stats.speakerLog.push([atMs, newHz]);
        if (!ctx) return;
        if (hz > 0 && ctx.state === 'suspended') ctx.resume();
        apply(atMs);
        rest();
      },
    };
  })();

  // ---- files ----------------------------------------------------------------------------------

  // The status line: the page's last line, then the running program's last line of its standard
  // error (a player's file it cannot open, a save the editor could not make), as a terminal
  // beside the window would show it; neither hides the other.
  let pageLine = '', programLine = '';
  const showStatus = () => { $('status').textContent = [pageLine, programLine].filter(Boolean).join(' '); };
  function status(text) {
    pageLine = text;
    programLine = '';
    showStatus();
  }
  function programSaid(line) {
    programLine = line;
    showStatus();
  }

  // The programs' directory, kept in the browser as the program changes it (kept_files.js).
  const files = new KeptFiles(status);
  filesPanel(files, status);
  window.addEventListener('pagehide', () => files.flush());
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) return;
    files.flush();
    // A hidden page may be discarded without a word: the copy of unsaved work is made now.
    if (running) {
      post(shared.events.hidden);
      waiting?.finish();
    }
  });
  // Leaving with work unsaved: the program is woken at once to keep it (rescue.js).
  const rescue = pageRescue(files, status, (yes) => {
    leaving = yes;
    if (!yes) return;
    post(shared.events.leave);
    waiting?.finish();
  });
  // F12's picture and the capture (pictures.js), fetched at the first: the calls wait for it in turn.
  let pictures = null;
  const shots = Object.fromEntries(['screenshot', 'captureStart', 'captureFrame', 'captureEnd'].map((f) => [f, (...a) => {
    (pictures ??= import('./pictures.js').then((m) => m.pictures(status))).then((p) => p[f](...a));
  }]));
  const keys = pageKeys(params, program, status, () => post(shared.events.keys));
  const record = recorder(params, program, $('record'), () => post(shared.events.recordStop));

  // ---- the program ----------------------------------------------------------------------------

  let running = false;
  const host = {
    takeEvents, draw, sleep,
    ...shots, say: status,
    keyList: keys.keyList, keysRead: keys.keysRead,
    get recording() { return record.recording; },
    recorded: record.recorded,
    unsaved: rescue.unsaved, left: rescue.left, heldFile: rescue.heldFile, heldEnd: rescue.heldEnd,
    fullscreen: toggleFullscreen,
    speaker: (hz, atMs) => sound.set(hz, atMs),
    wantsRetraces: params.has('retraces'),
    retrace: (frame, atMs) => stats.retraces.push(atMs),
    keys(screen, line) {
      touch.keys = [screen, line];
      touch.ui?.keys(screen, line);
    },
    ended(code) {
      running = false;
      stats.status = code;
      rescue.ended();
      sound.set(0, performance.now());
      files.flush();
      // The program's last lines, as they stayed on the screen after it ended.
      const lines = stats.output.slice(-24);
      $('closing').textContent = (lines.length ? lines.join('\n') + '\n\n' : '') + `${program} ended` + (code ? ` (status ${code})` : '') + '.';
      $('ended').hidden = false;
      $('restart').focus();
    },
  };

  async function start() {
    programLine = '';
    stats.output = [];
    stats.status = null;
    $('ended').hidden = true;
    const factory = window['create_' + program];
    const options = {
      host,
      print: (line) => stats.output.push(line),
      printErr: (line) => {
        stats.output.push(line);
        if (line.trim()) programSaid(line);
      },
      instantiateWasm(imports, receive) {
        boot.compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch((err) => status('The program could not start: ' + err.message));
        return {};
      },
    };
    const M = await factory(options);
    await sharedLoaded;
    await files.mount(M.FS);
    await rescue.recover();
    rescue.started();
    running = true;
    M.callMain([]);
  }

  function restart() {
    files.flush().then(start);
  }
  $('restart').onclick = restart;
  $('shot').onclick = () => { if (running) post(shared.events.screenshot); };
  $('capture').onclick = () => { if (running) post(shared.events.capture); };
  $('key-list').onclick = () => keys.ask();

  // ---- offline (sw.js) -------------------------------------------------------------------------

  // The site is kept for visits without the network. A new version waits until the page asks for
  // it (the Update button), or until no page of the old one is open.
  if (navigator.serviceWorker && location.protocol.startsWith('http')) {
    let updating = false;
    window.addEventListener('load', async () => {
      const reg = await navigator.serviceWorker.register('sw.js').catch(() => null);
      const offer = () => { $('update').hidden = !(reg?.waiting && navigator.serviceWorker.controller); };
      offer();
      reg?.addEventListener('updatefound', () => reg.installing?.addEventListener('statechange', offer));
    });
    $('update').onclick = () => {
      updating = true;
      navigator.serviceWorker.getRegistration().then((reg) => reg?.waiting?.postMessage('update'));
    };
    navigator.serviceWorker.addEventListener('controllerchange', () => { if (updating) location.reload(); });
  }

  function go() {
    if (window['create_' + program]) start();
    else boot.loaded = start;
  }
  go();
}
