// The page's files in headless Chromium: two tabs saving side by side, a reload right after a
// save, a full store, 60,000 kept files, archives past the bounds, an import over a kept file,
// and the store the earlier pages left.
//   node files_test.mjs WEB_BUILD
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import {
  cell, dropFiles, editorPlaces, fileCommand, fillStore, launch, mouseTo, open, picture, putRecords, serve, sleep,
  startEditor, statusLine, store, storedFiles, storedNames, stroke, waitFor,
} from './browser.mjs';
import { deflated, zeros, zipOf } from './zip_fixture.mjs';

const [webBuild] = process.argv.slice(2).map((p) => resolve(p));
let server;
let origin;
before(async () => {
  server = await serve(join(webBuild, 'site'));
  await editorPlaces(join(webBuild, 'site'));
  origin = new URL(server.url).origin;
});
after(async () => { await server.close(); });

const setOf = (stem) => ['dat', 'inf', 'map', 'std'].map((e) => `${stem}.${e}`);

// Leaves the object and comes back, so that its strokes reach its record (what a save writes).
async function storeObject(page) {
  await page.keyboard.press('NumpadAdd');
  await sleep(100);
  await page.keyboard.press('NumpadSubtract');
  await sleep(100);
}

// The colours of the cells of `row` that `stroke` paints, from the picture.
async function rowColours(page, row = 2) {
  await mouseTo(page, 200, 170, 5);
  await sleep(150);
  const pic = await picture(page);
  return [1, 2, 3, 4, 5, 6].map((c) => pic.at(...cell(row, c)).join());
}

// The names the Files panel lists.
const listed = (page) => page.evaluate(() => [...document.querySelectorAll('#list .file .name')].map((span) => span.textContent));
const output = (page) => page.evaluate(() => window.pixaneStats.output);

test("two tabs keep both tabs' saves, and each sees the other's at its next listing and load", async () => {
  const b = await launch();
  try {
    // A user moves between the tabs: each is in front while it is used.
    const tabA = await open(b.browser, server.url);
    const tabB = await open(b.browser, server.url);
    await startEditor(tabB);
    await tabA.bringToFront();
    await startEditor(tabA);
    const empty = await rowColours(tabA);
    await fileCommand(tabA, 's', 'aaa');

    await tabB.bringToFront();
    await stroke(tabB);
    await storeObject(tabB);
    const painted = await rowColours(tabB);
    assert.notDeepEqual(painted, empty);
    await fileCommand(tabB, 's', 'bbb');

    await tabA.bringToFront();
    await fileCommand(tabA, 's', 'ccc');
    const all = [...setOf('aaa'), ...setOf('bbb'), ...setOf('ccc')];
    await waitFor('the three sets in the store', async () => (await storedNames(tabA)).join() === all.join());

    await tabA.click('#toggle-files');
    await waitFor("tab B's set in tab A's list", async () => (await listed(tabA)).join() === all.join());
    await fileCommand(tabA, 'l', 'bbb');
    assert.deepEqual(await rowColours(tabA), painted, "tab B's stroke, loaded in tab A");

    await tabB.bringToFront();
    await tabB.click('#toggle-files');
    await waitFor("tab A's sets in tab B's list", async () => (await listed(tabB)).join() === all.join());
    assert.deepEqual([...tabA.errors, ...tabB.errors], []);
  } finally {
    await b.close();
  }
});

test('a reload as soon as the editor has saved keeps the set', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    await startEditor(page);
    await stroke(page);
    await storeObject(page);
    const painted = await rowColours(page);
    await fileCommand(page, 's', 'quick');  // back as soon as the editor has cleared its prompt
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 15000 });
    await startEditor(page);
    await fileCommand(page, 'l', 'quick');
    assert.deepEqual(await rowColours(page), painted);
    // Nothing of the save's own is left once its set has been loaded.
    await waitFor('the set alone in the store', async () => (await storedNames(page)).join() === setOf('quick').join());
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});

test("a full store refuses a save with the editor's own message and keeps the old set and every other file", async () => {
  let b = await launch();
  const profile = b.userDataDir;
  let kept, painted;
  try {
    const page = await open(b.browser, server.url);
    page.on('dialog', (d) => d.accept());
    await page.click('#toggle-files');
    await page.click('#add-samples');
    await waitFor('the samples', async () => (await storedNames(page)).length === 8);
    await startEditor(page);
    await stroke(page);
    await storeObject(page);
    painted = await rowColours(page);
    await fileCommand(page, 's', 'old');
    await waitFor('the saved set', async () => (await storedNames(page)).length === 12);
    kept = await storedFiles(page);
  } finally {
    await b.close(true);
  }
  b = await launch(profile);
  try {
    // A quota of one byte, set before the page opens the store again: nothing new fits.
    const blank = await b.browser.newPage();
    await (await blank.createCDPSession()).send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    const page = await open(b.browser, server.url);
    // No save took the stroke: leaving (the reload below) asks first.
    page.on('dialog', (d) => d.accept());
    await startEditor(page);
    await stroke(page, 5);
    await storeObject(page);
    for (const name of ['old', 'new']) {
      const before = (await output(page)).length;
      await fileCommand(page, 's', name, false);
      const lines = await waitFor(`the editor's message for ${name}`, async () => {
        const all = await output(page);
        return all.length > before && all.slice(before);
      });
      assert.deepEqual(lines, ['Cannot open Standard file.'], name);
    }
    await sleep(300);
    const now = await storedFiles(page);
    assert.deepEqual(Object.keys(now).sort(), Object.keys(kept).sort());
    for (const [name, bytes] of Object.entries(kept)) assert.ok(now[name].equals(bytes), `${name} as it was`);
    assert.equal(await statusLine(page), 'Cannot open Standard file.', "the editor's line, and nothing of the page's");

    // Loaded again after a reload, the old set is the one of the first save.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 15000 });
    // The editor's rescue set at the leaving did not fit either: its record waits for room.
    assert.equal(await statusLine(page), "Could not keep the work left unsaved at the last visit: the browser's storage for this page is full");
    assert.equal(await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('pixane.rescue:')).length), 1);
    await startEditor(page);
    const empty = await rowColours(page, 5);
    await fileCommand(page, 'l', 'old');
    assert.deepEqual(await rowColours(page), painted);
    assert.deepEqual(await rowColours(page, 5), empty);
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});

test('60,000 kept files: nothing is read or written at rest, they are listed, and a save writes only its own files', async () => {
  const b = await launch();
  const count = 60000;
  try {
    let page = await open(b.browser, server.url);  // makes the store
    await fillStore(page, store.db, store.files, count);
    await page.close();

    // Every operation on the store, from the page's start on.
    page = await b.browser.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    await page.evaluateOnNewDocument(() => {
      window.storeCalls = [];
      for (const method of ['get', 'getAll', 'getAllKeys', 'getKey', 'put', 'add', 'delete', 'clear', 'count', 'openCursor', 'openKeyCursor']) {
        const original = IDBObjectStore.prototype[method];
        IDBObjectStore.prototype[method] = function (...args) {
          const key = method === 'put' || method === 'add' ? args[1] : args[0];
          window.storeCalls.push(`${method} ${typeof key === 'string' ? key : ''}`);
          return original.apply(this, args);
        };
      }
    });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 60000 });
    await startEditor(page);
    const calls = () => page.evaluate(() => window.storeCalls.length);
    const started = await calls();
    await sleep(2000);
    assert.equal(await calls(), started, 'no store operation at rest');

    await page.click('#toggle-files');
    await waitFor('the whole list', async () => (await page.evaluate(() => document.querySelectorAll('#list .file').length)) === count, 20000);
    await fileCommand(page, 's', 'aaa');
    await waitFor('the set in the list', async () => {
      const rows = await page.evaluate(() => [...document.querySelectorAll('#list .file')].slice(0, 5).map((div) => div.firstChild.textContent).concat(document.querySelectorAll('#list .file').length));
      return rows.join() === [...setOf('aaa'), 'f00000.dat', count + 4].join();
    }, 20000);
    await waitFor('the set in the store', async () => (await page.evaluate(() => window.storeCalls.filter((c) => c.startsWith('delete ')).length)) > 0);
    const written = await page.evaluate((from) => window.storeCalls.slice(from), started);
    const others = written.filter((c) => !/^(put|delete) aaa\./.test(c));
    assert.deepEqual(others, [], 'the save touched nothing but its own files');
    assert.ok(written.includes('put aaa.map'), written.join('\n'));
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});

test('an archive past the bounds is refused in one line and takes nothing; a good one is taken', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    const drop = (name, archive) => dropFiles(page, [{ name, data: Buffer.from(archive) }]);
    // One entry of 64 MiB (from 64 KB), which says so.
    await drop('big.zip', zipOf([{ name: 'big.map', ...deflated(Buffer.alloc(64 << 20)) }]));
    await waitFor('the refusal', async () => (await statusLine(page)) !== '');
    assert.equal(await statusLine(page), 'big.zip: big.map would be 67108864 bytes, more than a file of a set may be (80000)');
    // Eight entries sharing one stream of 16 MiB, each saying it is 20,000 bytes.
    const stream = zeros(16 << 20);
    await drop('shared.zip', zipOf(Array.from({ length: 8 }, (_, i) => ({ name: `s${i}.std`, data: stream, originalSize: 20000, sharing: i ? 0 : undefined }))));
    await waitFor('the second refusal', async () => (await statusLine(page)).startsWith('shared.zip'));
    assert.equal(await statusLine(page), 'shared.zip: s0.std: damaged in the archive (longer than its size)');
    assert.deepEqual(await storedNames(page), []);
    await drop('good.zip', zipOf([{ name: 'good.dat', ...deflated(Buffer.alloc(660, 3)) }]));
    await waitFor('the good archive', async () => (await storedNames(page)).join() === 'good.dat');
    assert.equal(await statusLine(page), 'Imported good.dat.');
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});

test('an import over a kept file asks first, and takes nothing when the answer is no', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    const questions = [];
    let answer = true;
    page.on('dialog', (d) => {
      questions.push(d.message());
      if (answer) d.accept();
      else d.dismiss();
    });
    const first = Buffer.from('-1\n'.repeat(100));
    await dropFiles(page, [{ name: 'cave.map', data: first }]);
    await waitFor('the first import', async () => (await storedNames(page)).join() === 'cave.map');
    assert.deepEqual(questions, [], 'nothing to replace yet');

    const second = Buffer.from('7\n'.repeat(100));
    answer = false;
    await dropFiles(page, [{ name: 'cave.map', data: second }, { name: 'cave.dat', data: Buffer.alloc(660) }]);
    await waitFor('the answer', async () => (await statusLine(page)) === 'Nothing imported.');
    assert.deepEqual(questions, ['Replace cave.map with the imported files?']);
    assert.deepEqual(Object.keys(await storedFiles(page)), ['cave.map']);
    assert.ok((await storedFiles(page))['cave.map'].equals(first));

    answer = true;
    await dropFiles(page, [{ name: 'cave.map', data: second }]);
    await waitFor('the replacement', async () => (await statusLine(page)) === 'Imported cave.map.');
    assert.equal(questions.length, 2);
    assert.ok((await storedFiles(page))['cave.map'].equals(second));
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});

test('the store the earlier pages left is moved over once', async () => {
  const b = await launch();
  try {
    // The earlier pages' database, written as they wrote it, and one of those pages still open
    // in another tab (it holds its database open).
    const earlier = await b.browser.newPage();
    await earlier.setRequestInterception(true);
    earlier.on('request', (r) => r.respond({ status: 200, contentType: 'text/html', body: '<!doctype html><title>an earlier page</title>' }));
    await earlier.goto(server.url + 'earlier.html');
    const map = Buffer.from('-1\n'.repeat(10000));
    await putRecords(earlier, 'pixane', 'files', {
      'old.map': { data: map, mtime: Date.UTC(2024, 0, 1) },
      'old.dat': { data: Buffer.alloc(660, 1), mtime: Date.UTC(2024, 0, 1) },
      '../outside.map': { data: map, mtime: 0 },  // no name the page makes
      'broken.inf': { data: 'not bytes', mtime: 0 },
    });
    await earlier.evaluate(() => new Promise((ok) => { const r = indexedDB.open('pixane', 1); r.onsuccess = () => { window.held = r.result; ok(); }; }));

    let page = await open(b.browser, server.url);
    await waitFor('the move', async () => (await statusLine(page)) !== '');
    assert.equal(await statusLine(page), "Moved 2 files from this page's earlier store. Left out 2 records of the browser's store that are no files of this page.");
    const moved = await storedFiles(page);
    assert.deepEqual(Object.keys(moved).sort(), ['old.dat', 'old.map']);
    assert.ok(moved['old.map'].equals(map));
    await page.click('#toggle-files');
    assert.deepEqual(await listed(page), ['old.dat', 'old.map']);

    // Deleted here, the file stays deleted: the earlier store is not read again, even while
    // the old tab keeps it from being removed.
    page.on('dialog', (d) => d.accept());
    await page.click('button[title="Delete old.dat"]');
    await waitFor('the deletion', async () => (await storedNames(page)).join() === 'old.map');
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 15000 });
    await sleep(300);
    assert.deepEqual(await storedNames(page), ['old.map']);
    assert.equal(await statusLine(page), '');

    // Once the old tab has gone, the earlier database goes too.
    await earlier.close();
    await waitFor('the earlier database removed', () => page.evaluate(async () => !(await indexedDB.databases()).some((d) => d.name === 'pixane')));
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});
