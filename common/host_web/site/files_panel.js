// The Files panel: the programs' directory as a list, export of a file or a set (one .zip),
// import from the picker or a drop, the sample sets, deletion. The list follows the directory's
// changes name by name, and only while it is shown: thousands of files cost nothing at rest.
import { reason } from './store.js';
import { cleanName, largestArchiveBytes, largestFileBytes, shown, stemOf } from './sets.js';

// The archive and its compression are fetched when an archive is first read or written.
const archive = () => import('./archive.js');

const $ = (id) => document.getElementById(id);

export function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// PROGRAM-NNNN.EXT, numbered on from the last of its kind this browser saved.
export function numbered(program, kind, ext) {
  const key = `pixane.${kind}`;
  const n = (Number(localStorage.getItem(key)) || 0) + 1;
  localStorage.setItem(key, String(n));
  return `${program}-${String(n).padStart(4, '0')}.${ext}`;
}

// `files`: the kept directory (kept_files.js); `status(line)` shows a line.
export function filesPanel(files, status) {
  const panel = $('files');
  const body = $('list');
  const none = document.createElement('p');
  none.textContent = 'No files yet.';
  body.after(none);
  const collator = new Intl.Collator();
  let order = [];  // the names as listed
  const rows = new Map();  // name -> its row
  const stems = new Map();  // a set's stem -> the names of its files listed
  let stale = true;  // changed while hidden

  // Where `name` is or would be in `order`.
  function place(name) {
    let lo = 0, hi = order.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (collator.compare(order[mid], name) < 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  function button(label, title, action) {
    const b = document.createElement('button');
    b.textContent = label;
    b.title = title;
    b.onclick = action;
    return b;
  }

  // A file's row: its name, its size, its buttons. Rows off the screen are not laid out, so a
  // list of thousands opens at once.
  function row(f) {
    const div = document.createElement('div');
    div.className = 'file';
    div.setAttribute('role', 'listitem');
    const part = (className, ...content) => {
      const span = document.createElement('span');
      span.className = className;
      span.append(...content);
      div.append(span);
    };
    part('name', f.name);
    part('size', String(f.size));
    part('actions',
      button('⤓', 'Export ' + f.name, () => download(new Blob([files.read(f.name)]), f.name)),
      button('✕', 'Delete ' + f.name, () => remove(f.name)));
    return div;
  }

  // A set's button on the first of its files, when it has more than one.
  function markSet(stem) {
    const names = [...(stems.get(stem) || [])].sort(collator.compare);
    for (const n of names) rows.get(n).querySelector('.set')?.remove();
    if (names.length < 2) return;
    const actions = rows.get(names[0]).querySelector('.actions');
    const b = button('set', `Export the set ${stem} (one .zip)`, () => exportSet(stem));
    b.className = 'set';
    actions.insertBefore(b, actions.lastChild);
  }

  function noteStem(name) {
    const stem = stemOf(name);
    if (stem !== null) stems.set(stem, (stems.get(stem) || new Set()).add(name));
  }

  function listRow(f) {
    const at = place(f.name);
    order.splice(at, 0, f.name);
    const div = row(f);
    body.insertBefore(div, body.children[at] || null);
    rows.set(f.name, div);
    noteStem(f.name);
  }

  function unlistRow(name) {
    order.splice(place(name), 1);
    rows.get(name).remove();
    rows.delete(name);
    const stem = stemOf(name);
    stems.get(stem)?.delete(name);
  }

  function renderAll() {
    rows.clear();
    stems.clear();
    const listed = files.list().sort((a, b) => collator.compare(a.name, b.name));
    order = listed.map((f) => f.name);
    const divs = listed.map(row);
    body.replaceChildren(...divs);
    listed.forEach((f, i) => {
      rows.set(f.name, divs[i]);
      noteStem(f.name);
    });
    for (const [stem, names] of stems) if (names.size > 1) markSet(stem);
    stale = false;
  }

  function update(names) {
    if (panel.hidden) {
      stale = true;
      return;
    }
    if (names === null || stale) {
      renderAll();
    } else {
      const touched = new Set();
      for (const name of new Set(names)) {
        const f = files.info(name);
        if (rows.has(name) && f) rows.get(name).querySelector('.size').textContent = f.size;
        else if (rows.has(name)) unlistRow(name);
        else if (f) listRow(f);
        else continue;
        const stem = stemOf(name);
        if (stem !== null) touched.add(stem);
      }
      for (const stem of touched) markSet(stem);
    }
    none.hidden = order.length > 0;
  }
  files.onChange = update;

  async function exportSet(stem) {
    const entries = files.list().filter((f) => stemOf(f.name) === stem)
      .map((f) => ({ name: f.name, data: files.read(f.name), mtime: f.mtime }));
    try {
      const { writeArchive } = await archive();
      download(new Blob([writeArchive(entries)], { type: 'application/zip' }), stem + '.zip');
    } catch (err) {
      status(`Could not make ${stem}.zip: ${reason(err)}`);
    }
  }

  async function remove(name) {
    if (!confirm(`Delete ${name} from this browser?`)) return;
    try {
      await files.remove([name]);
    } catch (err) {
      status(`Could not delete ${name}: ${reason(err)}`);
    }
  }

  // Into the store and the directory, all together, once the user agreed to replace what is
  // kept under the same names.
  async function keep(taken, what, done) {
    const there = taken.filter((f) => files.exists(f.name)).map((f) => f.name);
    if (there.length && !confirm(`Replace ${there.join(', ')} with ${what}?`)) return false;
    try {
      await files.keep(taken);
      status(done);
    } catch (err) {
      status(`Could not keep ${taken.map((f) => f.name).join(', ')} in this browser: ${reason(err)}`);
    }
    return true;
  }

  // Files from the picker or a drop; a .zip is opened and its files taken.
  async function importFiles(list) {
    const taken = new Map();
    const problems = [];
    for (const file of list) {
      const label = shown(file.name);
      try {
        if (/\.zip$/i.test(file.name)) {
          if (file.size > largestArchiveBytes) throw new Error(`${file.size} bytes, more than an archive of sets may be (${largestArchiveBytes})`);
          const { readArchive } = await archive();
          const { files: got, skipped } = readArchive(new Uint8Array(await file.arrayBuffer()));
          for (const f of got) taken.set(f.name, f);
          problems.push(...skipped);
          continue;
        }
        const name = cleanName(file.name);
        if (!name) throw new Error('not a file name the programs can use');
        if (file.size > largestFileBytes) throw new Error(`${file.size} bytes, more than a file of a set may be (${largestFileBytes})`);
        taken.set(name, { name, data: new Uint8Array(await file.arrayBuffer()) });
      } catch (err) {
        problems.push(`${label}: ${err.message}`);
      }
    }
    const names = [...taken.keys()];
    const told = problems.length ? ' ' + problems.join('; ') : '';
    if (!names.length) {
      status(told.trim());
      return;
    }
    if (!(await keep([...taken.values()], 'the imported files', `Imported ${names.join(', ')}.${told}`))) status('Nothing imported.' + told);
  }

  $('toggle-files').onclick = () => {
    panel.hidden = !panel.hidden;
    $('toggle-files').setAttribute('aria-expanded', String(!panel.hidden));
    if (!panel.hidden && stale) update(null);
  };
  $('close-files').onclick = () => $('toggle-files').click();
  $('import').onclick = () => $('picker').click();
  $('picker').onchange = () => {
    importFiles([...$('picker').files]);
    $('picker').value = '';
  };
  window.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', (e) => {
    if (!e.relatedTarget) document.body.classList.remove('dragging');
  });
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer?.files?.length) importFiles([...e.dataTransfer.files]);
  });
  $('add-samples').onclick = async () => {
    const names = [];
    for (const stem of ['numb', 'mirx1']) for (const ext of ['map', 'std', 'inf', 'dat']) names.push(`${stem}.${ext}`);
    let got;
    try {
      got = await Promise.all(names.map(async (name) => {
        const r = await fetch('samples/' + name);
        if (!r.ok) throw new Error(`samples/${name}: ${r.status}`);
        return { name, data: new Uint8Array(await r.arrayBuffer()) };
      }));
    } catch (err) {
      status('Could not fetch the samples: ' + err.message);
      return;
    }
    await keep(got, 'the samples', 'Added the samples numb and mirx1.');
  };
}
