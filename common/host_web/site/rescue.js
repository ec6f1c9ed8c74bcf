// Nothing lost when the page goes away. While the program holds unsaved work (the web host asks
// the editor), leaving asks first, with the browser's own question; left all the same, the
// program's stop handler keeps the work among the page's files (the editor's rescue set). The
// browser may not finish writing its store by then: the set goes into a recovery record too,
// which localStorage keeps at once, and the next visit takes it (recovery.js checks it first).
// A page can also go with no word at all (a phone discards a hidden tab, a tab crashes): while
// work is unsaved, the web host hands over a copy of the set as the user goes, kept as this tab's
// live record, which the next visit takes once the tab is gone. Whether it is gone is the
// browser's to say: the tab holds a lock of its own for as long as it keeps a live record, and
// the browser lets go of a tab's locks when the tab goes.
const recordPrefix = 'pixane.rescue:';
const livePrefix = `${recordPrefix}live-`;
const tabLockPrefix = 'pixane.tab:';
const rescueFile = /^(rescue[1-9][0-9]?)\.(map|std|inf|dat)$/;

const toBase64 = (bytes) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
};

// `files` the kept directory (kept_files.js), `status(line)`, `leave(true)` hands the web host the
// page's leaving and has its sleeps end at once, `leave(false)` lets them be again.
export function pageRescue(files, status, leave) {
  let running = false;
  let unsaved = false;
  let leaving = null;  // the rescue sets' files when the page began to leave: name -> size, mtime

  // This tab's live record, under the tab's lock.
  const tab = crypto.randomUUID?.() ?? `${Date.now()}-${Math.random().toString(36).slice(2)}`;
  const liveKey = livePrefix + tab;
  let held = [];           // the copy's files as the web host hands them over
  let copies = 0;          // copies asked to be kept; a later one (or a drop) outdates the earlier
  let lock = null;         // the tab's lock once asked for: { held (resolves when granted), release, dropped }
  const hold = () => {
    if (lock) return lock.held;
    const asked = lock = { release: null, dropped: false };
    asked.held = new Promise((granted) => {
      navigator.locks.request(tabLockPrefix + tab, () => new Promise((release) => {
        // Dropped before the browser granted it: let go at once, or the next ask would wait on it.
        if (asked.dropped) return release();
        asked.release = release;
        granted();
      }));
    });
    return asked.held;
  };
  const drop = () => {
    copies++;
    localStorage.removeItem(liveKey);
    if (!lock) return;
    lock.dropped = true;
    lock.release?.();
    lock = null;
  };

  const rescueFiles = () => new Map(files.list().filter((f) => rescueFile.test(f.name)).map((f) => [f.name, `${f.size} ${f.mtime}`]));

  window.addEventListener('beforeunload', (e) => {
    if (!running || !unsaved) return;
    e.preventDefault();
    e.returnValue = '';
  });
  window.addEventListener('pagehide', () => {
    if (!running || !unsaved || leaving) return;
    leaving = rescueFiles();
    // The program's sleeps and fsyncs end at once: it keeps its work before the page is gone.
    leave(true);
    files.leaving(true);
  });
  // Back from the browser's cache of pages: the page stays after all.
  window.addEventListener('pageshow', (e) => {
    if (!e.persisted) return;
    leave(false);
    files.leaving(false);
  });

  return {
    started() {
      running = true;
      unsaved = false;
    },
    // The web host: whether the program holds unsaved work.
    unsaved(yes) {
      unsaved = yes;
      if (!yes) drop();  // kept by a save after all: no copy is needed
    },
    // The web host: a file of the copy of the held work, then its end (no files: nothing is held).
    heldFile(extension, bytes) {
      held.push([extension, bytes]);
    },
    heldEnd() {
      const got = held;
      held = [];
      if (!got.length) return drop();
      // Without locks no later visit could tell this tab from a closed one: no live record.
      if (!navigator.locks) return;
      const text = JSON.stringify({ stem: 'rescue1', files: Object.fromEntries(got.map(([ext, b]) => [`rescue1${ext}`, toBase64(b)])) });
      const copy = ++copies;
      hold().then(() => {
        if (copy !== copies) return;
        try {
          localStorage.setItem(liveKey, text);
        } catch {
          // No room: the copy before, if any, stays.
        }
      });
    },
    // The web host: with nothing unsaved after all, the program goes on.
    left() {
      leaving = null;
      leave(false);
      files.leaving(false);
    },
    // The program has ended; when the page is being left, the set its stop handler wrote is kept
    // in a recovery record too.
    ended() {
      running = false;
      if (!leaving) return drop();  // ended by the user: what it held is let go as it chose
      const before = leaving;
      leaving = null;
      const made = new Map();
      for (const [name, seen] of rescueFiles()) {
        if (before.get(name) === seen) continue;
        const stem = rescueFile.exec(name)[1];
        made.set(stem, [...(made.get(stem) || []), name]);
      }
      let recorded = false;
      for (const [stem, names] of made) {
        if (names.length !== 4) continue;
        const kept = Object.fromEntries(names.map((n) => [n, toBase64(files.read(n))]));
        try {
          localStorage.setItem(recordPrefix + String(Date.now()).padStart(15, '0') + '-' + Math.random().toString(36).slice(2), JSON.stringify({ stem, files: kept }));
          recorded = true;
        } catch {
          // No room: the store's own write and the live copy are all there are.
        }
      }
      if (recorded) drop();
    },
    // At the start of a visit: the sets that records of earlier ones hold go into the store.
    async recover() {
      let keys = [];
      for (let i = 0; i < localStorage.length; i++) if (localStorage.key(i).startsWith(recordPrefix)) keys.push(localStorage.key(i));
      if (!keys.length) return;
      // Live records of tabs still open are theirs.
      if (keys.some((k) => k.startsWith(livePrefix))) {
        const open = navigator.locks ? new Set((await navigator.locks.query()).held.map((l) => l.name)) : null;
        keys = keys.filter((k) => !k.startsWith(livePrefix) || (open && !open.has(tabLockPrefix + k.slice(livePrefix.length))));
        if (!keys.length) return;
      }
      const { recover } = await import('./recovery.js');
      await recover(keys, files, status);
    },
  };
}
