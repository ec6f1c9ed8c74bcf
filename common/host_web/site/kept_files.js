// The programs' current directory, /files: the running program's in-memory file system
// (emscripten's MEMFS) mounted there, its every change kept in the browser's store (store.js) by
// name, as the program makes it. A write, a new file, a rename or a removal marks its names; the
// marked names are written in one transaction as soon as the program gives the page its thread
// (its next wait), and an fsync waits for that transaction (fsync_library.js) and fails when it
// fails. So a save is in the store before the editor says it is done, its four files renamed into
// place in one transaction, and a store that cannot take it makes the save fail as a full disk
// does: the old set and every other file stay. Only regular files directly in /files are kept.
//
// Other tabs of the page keep the same store. They tell which names they changed; those are read
// back and taken into the directory, between the program's runs and never in the middle of an
// fsync, unless this tab has a change of its own to them on the way (its change comes after).
import { reason, Store } from './store.js';

export const directory = '/files';

// A file's bytes, as a Uint8Array of their own: the store would take the whole buffer of a view,
// and MEMFS holds what the program wrote as signed bytes (a copy of its heap's Int8Array).
function bytesOf(FS, node) {
  const data = FS.filesystems.MEMFS.getFileDataAsTypedArray(node);
  const bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  return bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
}

export class KeptFiles {
  #store = null;
  #loaded;  // the store's files when the page opened, for the first program
  #FS = null;
  #root = null;  // the node of /files
  #pending = new Set();  // names changed in the directory, not yet handed to the store
  #inFlight = new Set();  // names of the write under way
  #queue = Promise.resolve();  // the store's writes, one after another
  #scheduled = false;
  #quiet = 0;  // taking files in from the store: no change to keep
  #syncing = 0;  // the program is waiting in an fsync
  #incoming = new Set();  // names another tab changed, to be read back
  #reading = false;
  #adopt = null;  // gives a new node of the directory's file system its operations
  #leaving = false;  // the page is going away: an fsync does not wait for the store
  #waiting = new Set();  // the ends of the fsyncs waiting for the store

  // `report(line)` shows a line to the user; `onChange(names)`, names whose files changed (null:
  // all of them).
  constructor(report) {
    this.report = report;
    this.onChange = () => {};
    this.#loaded = Store.open().then(async ({ store, moved, damaged: leftBehind }) => {
      this.#store = store;
      store.onTold((names) => this.#told(names));  // before the read: nothing is missed
      const { entries, damaged: found } = await store.readAll();
      const damaged = leftBehind + found;
      const lines = [];
      if (moved) lines.push(`Moved ${moved} files from this page's earlier store.`);
      if (damaged) lines.push(`Left out ${damaged} records of the browser's store that are no files of this page.`);
      if (lines.length) report(lines.join(' '));
      return entries;
    }).catch((err) => {
      report('The browser keeps no files for this page: ' + reason(err));
      return new Map();
    });
  }

  // Mounts the directory in a new program's file system before it starts: the store's files
  // for the first program, the directory as the last one left it for the next.
  async mount(FS) {
    const entries = this.#FS ? this.#entries() : await this.#loaded;
    FS.mkdir(directory);
    this.#FS = FS;
    FS.mount(this.#fileSystem(FS), {}, directory);
    // Made as MEMFS makes a file, without a path walk and an open for each: thousands of kept
    // files are in place in a blink.
    const MEMFS = FS.filesystems.MEMFS;
    this.#quietly(() => {
      for (const [name, entry] of entries) {
        const node = this.#adopt(MEMFS.createNode(this.#root, name, 0o100666, 0));
        node.contents = entry.data;
        node.usedBytes = entry.data.length;
        node.timestamp = entry.mtime;
      }
    });
    FS.chdir(directory);
    this.onChange(null);
    this.#takeIncoming();
  }

  // The directory's files: [{ name, size, mtime }].
  list() {
    if (!this.#root) return [];
    return Object.values(this.#root.contents).filter((n) => this.#FS.isFile(n.mode))
      .map((n) => ({ name: n.name, size: n.usedBytes, mtime: n.timestamp }));
  }

  // { name, size, mtime } of a file of the directory, or null.
  info(name) {
    const n = this.#file(name);
    return n ? { name, size: n.usedBytes, mtime: n.timestamp } : null;
  }

  exists(name) {
    return this.#file(name) !== null;
  }

  read(name) {
    const node = this.#file(name);
    return node ? bytesOf(this.#FS, node) : null;
  }

  // Files from the user ([{ name, data }]): in the store first, all or none, then in the
  // directory. Throws when the store refuses them; the directory is as it was then.
  async keep(files) {
    const now = Date.now();
    const changes = new Map(files.map((f) => [f.name, { data: f.data, mtime: now }]));
    await this.#enqueue(() => this.#write(changes, true, false));
    this.#quietly(() => {
      for (const [name, entry] of changes) this.#put(name, entry);
    });
    this.onChange([...changes.keys()]);
  }

  // Removes files, from the store and then from the directory.
  async remove(names) {
    await this.#enqueue(() => this.#write(new Map(names.map((n) => [n, null])), true, false));
    this.#quietly(() => {
      for (const name of names) this.#unlink(name);
    });
    this.onChange(names);
  }

  // The page is going away (true), or stays after all. Going away, the store may not finish a
  // write before the page is gone: an fsync, and those waiting, end at once (their writes go on),
  // so that the program keeps its work in the directory, where the page takes it from
  // (rescue.js).
  leaving(yes) {
    this.#leaving = yes;
    if (yes) for (const end of [...this.#waiting]) end(null);
  }

  // Writes what is still to be written (the page is going away, a program ended).
  flush() {
    return this.#enqueue(() => this.#writePending(false)).catch((err) => this.report('Could not keep the files in this browser: ' + reason(err)));
  }

  // ---- the file system ------------------------------------------------------------------

  // MEMFS, with the operations that change a file of the directory marking its name.
  #fileSystem(FS) {
    const MEMFS = FS.filesystems.MEMFS;
    let dirNode, fileNode, fileStream;
    const adopt = (node) => {
      if (FS.isDir(node.mode)) {
        node.node_ops = dirNode;
      } else if (FS.isFile(node.mode)) {
        node.node_ops = fileNode;
        node.stream_ops = fileStream;
        this.#changed(node);
      }
      return node;
    };
    const changed = (node) => this.#changed(node);
    this.#adopt = adopt;
    return {
      mount: (mount) => {
        const root = MEMFS.mount(mount);
        const ops = MEMFS.ops_table;
        dirNode = {
          ...ops.dir.node,
          mknod: (parent, name, mode, dev) => adopt(MEMFS.node_ops.mknod(parent, name, mode, dev)),
          rename(node, dir, name) {
            const before = { parent: node.parent, name: node.name, mode: node.mode };
            MEMFS.node_ops.rename(node, dir, name);
            changed(before);
            changed(node);
          },
          unlink(parent, name) {
            const node = parent.contents[name];
            MEMFS.node_ops.unlink(parent, name);
            if (node) changed({ parent, name, mode: node.mode });
          },
        };
        fileNode = {
          ...ops.file.node,
          setattr(node, attr) {
            MEMFS.node_ops.setattr(node, attr);
            changed(node);
          },
        };
        const marked = (op) => function (stream, ...rest) {
          const result = op(stream, ...rest);
          changed(stream.node);
          return result;
        };
        fileStream = {
          ...ops.file.stream,
          write: marked(MEMFS.stream_ops.write),
          allocate: marked(MEMFS.stream_ops.allocate),
          msync: marked(MEMFS.stream_ops.msync),
        };
        this.#root = adopt(root);
        return root;
      },
      syncfs: (mount, populate, done) => {
        this.#syncing++;
        const end = (err) => {
          if (!this.#waiting.delete(end)) return;
          // `done` runs the program on to its next wait: the fsync is over by then.
          this.#syncing--;
          done(err);
          this.#takeIncoming();
        };
        this.#waiting.add(end);
        const written = this.#enqueue(() => this.#writePending(true)).then(() => null, (err) => err);
        if (this.#leaving) end(null);
        else written.then(end);
      },
    };
  }

  // `node` (or what a node was: { parent, name, mode }) changed: its name is marked.
  #changed(node) {
    if (this.#quiet || node.parent !== this.#root || !this.#FS.isFile(node.mode)) return;
    this.#pending.add(node.name);
    if (this.#scheduled) return;
    this.#scheduled = true;
    // Run when the program gives the thread back: all it changed until then, in one write. When
    // it gave it back for an fsync, the fsync's own write takes them, and the program hears
    // how that went.
    queueMicrotask(() => {
      this.#scheduled = false;
      if (!this.#syncing) this.flush();
    });
  }

  #file(name) {
    const node = this.#root && Object.hasOwn(this.#root.contents, name) ? this.#root.contents[name] : null;
    return node && this.#FS.isFile(node.mode) ? node : null;
  }

  #entries() {
    return new Map(this.list().map((f) => [f.name, { data: this.read(f.name), mtime: f.mtime }]));
  }

  #quietly(f) {
    this.#quiet++;
    try {
      f();
    } finally {
      this.#quiet--;
    }
  }

  #put(name, entry) {
    const path = `${directory}/${name}`;
    try {
      this.#FS.writeFile(path, entry.data, { canOwn: true });
      this.#FS.utime(path, entry.mtime, entry.mtime);
    } catch (err) {
      this.report(`Could not take ${name} into the programs' directory: ${err.message || err.code || err}`);
    }
  }

  #unlink(name) {
    if (this.#file(name)) this.#FS.unlink(`${directory}/${name}`);
  }

  // ---- the store ------------------------------------------------------------------------

  #enqueue(write) {
    const run = this.#queue.then(write);
    this.#queue = run.catch(() => {});
    return run;
  }

  // The marked names as the directory holds them now.
  #writePending(strict) {
    if (!this.#pending.size) return Promise.resolve();
    const changes = new Map();
    for (const name of this.#pending) {
      const node = this.#file(name);
      changes.set(name, node ? { data: bytesOf(this.#FS, node), mtime: node.timestamp } : null);
    }
    this.#pending.clear();
    this.onChange([...changes.keys()]);
    return this.#write(changes, strict, true);
  }

  // `ofDirectory`: the changes are the directory's, and are marked again when the store
  // refuses them, to be written with the next.
  async #write(changes, strict, ofDirectory) {
    // Without a store the files live as long as the page (the page said so when it opened).
    if (!this.#store) return;
    for (const name of changes.keys()) this.#inFlight.add(name);
    try {
      await this.#store.write(changes, strict);
    } catch (err) {
      if (ofDirectory) for (const name of changes.keys()) this.#pending.add(name);
      throw err;
    } finally {
      for (const name of changes.keys()) this.#inFlight.delete(name);
    }
  }

  // ---- other tabs -----------------------------------------------------------------------

  #told(names) {
    for (const name of names) this.#incoming.add(name);
    this.#takeIncoming();
  }

  async #takeIncoming() {
    if (!this.#FS || this.#syncing || this.#reading || !this.#incoming.size) return;
    const names = [...this.#incoming];
    this.#incoming.clear();
    this.#reading = true;
    try {
      const found = await this.#store.read(names);
      if (this.#syncing) {
        // The program went into an fsync meanwhile: the names wait for its end.
        for (const name of names) this.#incoming.add(name);
        return;
      }
      const taken = [];
      this.#quietly(() => {
        for (const [name, entry] of found) {
          if (this.#pending.has(name) || this.#inFlight.has(name)) continue;
          if (entry) this.#put(name, entry);
          else this.#unlink(name);
          taken.push(name);
        }
      });
      if (taken.length) this.onChange(taken);
    } catch (err) {
      this.report("Could not read another tab's files: " + reason(err));
    } finally {
      this.#reading = false;
    }
    this.#takeIncoming();
  }
}
