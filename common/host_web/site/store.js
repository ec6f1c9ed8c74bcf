// The browser's store of the programs' files: IndexedDB, through idb. One record a file, under
// its name: { data: Uint8Array, mtime: ms }. A change is one transaction of the names it
// changes, never the whole directory; the page's other tabs are told which names changed and
// read them back themselves.
import { deleteDB, openDB } from 'idb';
import { cleanName } from './sets.js';

const dbName = 'pixane-files';
const filesStore = 'files';
const metaStore = 'meta';
const channelName = 'pixane-files';
// The earlier pages kept the directory in 'pixane' (the same records in its store 'files'),
// cleared and written whole at every change. It is read once, moved over, and removed.
const oldDbName = 'pixane';
const movedKey = 'moved from pixane';

// A record as this page writes it, or null: what is found in the store is input.
function checked(name, value) {
  if (typeof name !== 'string' || cleanName(name) !== name) return null;
  if (!value || !(value.data instanceof Uint8Array) || !Number.isFinite(value.mtime)) return null;
  return { data: value.data, mtime: value.mtime };
}

function recordsOf(keys, values) {
  const entries = new Map();
  let damaged = 0;
  keys.forEach((name, i) => {
    const entry = checked(name, values[i]);
    if (entry) entries.set(name, entry);
    else damaged++;
  });
  return { entries, damaged };
}

// What went wrong, in words (a full store's error may come with an empty message).
export function reason(err) {
  if (err?.name === 'QuotaExceededError') return "the browser's storage for this page is full";
  return err?.message || err?.name || String(err);
}

// { moved, damaged }: the files moved over, the records left out.
async function moveOldStore(db) {
  const there = indexedDB.databases ? (await indexedDB.databases()).some((d) => d.name === oldDbName) : true;
  if (!there) return { moved: 0, damaged: 0 };
  let found = { entries: new Map(), damaged: 0 };
  if (!(await db.get(metaStore, movedKey))) {
    const old = await openDB(oldDbName);  // as it is: no upgrade
    if (old.objectStoreNames.contains(filesStore)) {
      const t = old.transaction(filesStore);
      const [keys, values] = await Promise.all([t.store.getAllKeys(), t.store.getAll()]);
      found = recordsOf(keys, values);
    }
    old.close();
  }
  let moved = 0;
  const t = db.transaction([filesStore, metaStore], 'readwrite');
  // Another tab may have moved them meanwhile; a file kept here already is the newer one.
  if (!(await t.objectStore(metaStore).get(movedKey))) {
    for (const [name, entry] of found.entries) {
      if ((await t.objectStore(filesStore).getKey(name)) !== undefined) continue;
      t.objectStore(filesStore).put(entry, name);
      moved++;
    }
    t.objectStore(metaStore).put(Date.now(), movedKey);
  }
  await t.done;
  // Removed once the earlier pages still open in other tabs let go of it.
  deleteDB(oldDbName).catch(() => {});
  return { moved, damaged: found.damaged };
}

export class Store {
  #db;
  #channel = new BroadcastChannel(channelName);
  #closed = false;

  constructor(db) {
    this.#db = db;
  }

  // Opens the store, moving the earlier pages' files over the first time; { store, moved,
  // damaged } (the earlier pages' records that were no files).
  static async open() {
    let store = null;
    const db = await openDB(dbName, 1, {
      upgrade(d) {
        d.createObjectStore(filesStore);
        d.createObjectStore(metaStore);
      },
      // A later page in another tab wants a new form of the store: this one lets it go.
      blocking() {
        db.close();
        if (store) store.#closed = true;
      },
    });
    store = new Store(db);
    return { store, ...(await moveOldStore(db)) };
  }

  // Every file: { entries: Map name -> entry, damaged: records that are no file of this page }.
  async readAll() {
    const t = this.#db.transaction(filesStore);
    const [keys, values] = await Promise.all([t.store.getAllKeys(), t.store.getAll()]);
    return recordsOf(keys, values);
  }

  // Map name -> entry, or null where the store holds no such file.
  async read(names) {
    const t = this.#db.transaction(filesStore);
    const values = await Promise.all(names.map((n) => t.store.get(n)));
    return new Map(names.map((n, i) => [n, checked(n, values[i])]));
  }

  // `changes`: Map name -> entry, or null for a file that is gone; all or none. `strict`: on the
  // disk before it resolves, as an fsync (otherwise the browser's default). The records are
  // taken as they are when this is called.
  async write(changes, strict) {
    if (this.#closed) throw new Error('a newer version of this page in another tab has taken the store: reload this one');
    const t = this.#db.transaction(filesStore, 'readwrite', { durability: strict ? 'strict' : 'default' });
    const requests = [];
    try {
      for (const [name, entry] of changes) requests.push(entry ? t.store.put(entry, name) : t.store.delete(name));
    } catch (err) {
      t.done.catch(() => {});
      t.abort();  // never a part of the changes
      throw err;
    }
    // A refused transaction fails its requests too; its own error says why.
    await Promise.allSettled(requests);
    await t.done;
    this.#channel.postMessage({ names: [...changes.keys()] });
  }

  // `callback(names)` when another tab of the page has changed files.
  onTold(callback) {
    this.#channel.onmessage = (e) => {
      const names = e.data?.names;
      if (Array.isArray(names)) callback(names.filter((n) => typeof n === 'string' && cleanName(n) === n));
    };
  }
}
