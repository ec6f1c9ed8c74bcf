// Nothing lost when the page goes away. While the program holds unsaved work (the web host asks
// the editor), leaving asks first, with the browser's own question; left all the same, the
// program's stop handler keeps the work among the page's files (the editor's rescue set). The
// browser may not finish writing its store by then: the set goes into a recovery record too,
// which localStorage keeps at once, and the next visit takes it (recovery.js checks it first).
const recordPrefix = 'pixane.rescue:';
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
      if (!leaving) return;
      const before = leaving;
      leaving = null;
      const made = new Map();
      for (const [name, seen] of rescueFiles()) {
        if (before.get(name) === seen) continue;
        const stem = rescueFile.exec(name)[1];
        made.set(stem, [...(made.get(stem) || []), name]);
      }
      for (const [stem, names] of made) {
        if (names.length !== 4) continue;
        const kept = Object.fromEntries(names.map((n) => [n, toBase64(files.read(n))]));
        try {
          localStorage.setItem(recordPrefix + String(Date.now()).padStart(15, '0') + '-' + Math.random().toString(36).slice(2), JSON.stringify({ stem, files: kept }));
        } catch {
          // No room: the store's own write is all there is.
        }
      }
    },
    // At the start of a visit: the sets that records of earlier ones hold go into the store.
    async recover() {
      const keys = [];
      for (let i = 0; i < localStorage.length; i++) if (localStorage.key(i).startsWith(recordPrefix)) keys.push(localStorage.key(i));
      if (!keys.length) return;
      const { recover } = await import('./recovery.js');
      await recover(keys, files, status);
    },
  };
}
