// Leaving the page with work the editor has not saved: the browser's question first, then the
// editor's rescue set, kept through the next visit; nothing when nothing is unsaved. In headless
// Chromium.
//   node leaving_test.mjs NATIVE_BUILD WEB_BUILD
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import {
  cell, dropFiles, editorPlaces, fileCommand, launch, mouseTo, open, picture, serve, sleep, startEditor, statusLine,
  storedFiles, storedNames, stroke, waitFor,
} from './browser.mjs';

const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => resolve(p));
let server;
before(async () => {
  server = await serve(join(webBuild, 'site'));
  await editorPlaces(join(webBuild, 'site'));
});
after(async () => { await server.close(); });

const rescueSet = ['rescue1.dat', 'rescue1.inf', 'rescue1.map', 'rescue1.std'];
const recoveryRecords = (page) => page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('pixane.rescue:')));

// The page's own questions, answered yes, and counted.
function answering(page) {
  const asked = [];
  page.on('dialog', (d) => {
    asked.push(d.type());
    d.accept();
  });
  return asked;
}

// The stroke of browser.mjs on object 0 as the editor shows it, then the set loaded with l:
// the same cells in the same colour.
async function strokeLoadsBack(browser, colour) {
  const page = await open(browser, server.url);
  await startEditor(page);
  await fileCommand(page, 'l', 'rescue1');
  await mouseTo(page, 200, 170, 5);
  await sleep(300);
  const loaded = await picture(page);
  for (let c = 1; c <= 6; c++) assert.deepEqual(loaded.at(...cell(2, c)), colour, `cell ${c} of the loaded rescue set`);
  assert.notDeepEqual(loaded.at(...cell(2, 7)), colour);
  assert.deepEqual(page.errors, []);
}

async function strokeOnObject0(page) {
  await startEditor(page);
  await stroke(page);
  return (await picture(page)).at(...cell(2, 1));
}

test('drawn and left for anim: the browser asks, and the work is a rescue set that l loads', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    const asked = answering(page);
    // Only on the working copy: the object being edited counts.
    const colour = await strokeOnObject0(page);
    await page.click('#programs a:nth-child(2)');
    await waitFor('anim', () => page.url().includes('program=anim'));
    assert.deepEqual(asked, ['beforeunload']);
    // The page's line, then anim's own: without its files it waits at its message.
    await waitFor('the line about the rescue', async () => (await statusLine(page)) ===
      'The work left unsaved when this page was last left is kept as rescue1 (l rescue1 loads it). Cannot open input file.');
    assert.deepEqual(await storedNames(page), rescueSet);
    assert.deepEqual(await recoveryRecords(page), [], 'the record is taken');
    await page.close();
    await strokeLoadsBack(b.browser, colour);
  } finally {
    await b.close();
  }
});

test('drawn and the tab closed: the next visit keeps the work and says so', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    const asked = answering(page);
    const colour = await strokeOnObject0(page);
    await page.close({ runBeforeUnload: true });
    await waitFor('the tab closed', () => page.isClosed());
    assert.deepEqual(asked, ['beforeunload']);
    const next = await open(b.browser, server.url);
    await waitFor('the line about the rescue', async () => /kept as rescue1 \(l rescue1 loads it\)/.test(await statusLine(next)));
    assert.deepEqual(await storedNames(next), rescueSet);
    await next.close();
    await strokeLoadsBack(b.browser, colour);
  } finally {
    await b.close();
  }
});

// A tab can go with no word at all (a phone discards it, its renderer crashes): the copy of the
// unsaved work it kept as the user went is the rescue set at the next visit, and not before the
// tab is gone.
test('drawn and the tab gone without a word: its copy is the rescue set at the next visit, not while it is open', async () => {
  const b = await launch();
  try {
    const page = await open(b.browser, server.url);
    const colour = await strokeOnObject0(page);
    const live = await waitFor('the copy of the work', async () => (await recoveryRecords(page)).find((k) => k.includes(':live-')));

    // Another tab opened meanwhile leaves it alone.
    const other = await open(b.browser, server.url);
    await sleep(300);
    assert.equal(await statusLine(other), '');
    assert.deepEqual(await storedNames(other), []);
    assert.deepEqual(await recoveryRecords(other), [live]);
    await other.close();

    // The renderer crashes: no pagehide, no unload. The protocol never answers the crash itself.
    const crashed = new Promise((ok) => page.once('error', ok));
    (await page.createCDPSession()).send('Page.crash').catch(() => {});
    await crashed;
    const next = await open(b.browser, server.url);
    await waitFor('the line about the rescue', async () => /kept as rescue1 \(l rescue1 loads it\)/.test(await statusLine(next)));
    assert.deepEqual(await storedNames(next), rescueSet);
    assert.deepEqual(await recoveryRecords(next), []);
    await next.close();
    await strokeLoadsBack(b.browser, colour);
  } finally {
    await b.close();
  }
});

// Saved with s while the stroke is still on the working copy only: the save keeps the bank as
// last stored, so the editor still holds unsaved work.
test('what is unsaved decides the question and the rescue', async () => {
  const cases = [
    { what: 'the banner', steps: async () => {}, asks: false },
    { what: 'the editor untouched', steps: startEditor, asks: false },
    {
      what: 'a stroke stored and saved', asks: false, kept: 'kept',
      steps: async (page) => {
        await strokeOnObject0(page);
        // The copy kept as the user goes is there until the save keeps the work.
        await waitFor('the copy of the work', async () => (await recoveryRecords(page)).some((k) => k.includes(':live-')));
        await page.keyboard.press('NumpadAdd');
        await sleep(100);
        await page.keyboard.press('NumpadSubtract');
        await sleep(100);
        await fileCommand(page, 's', 'kept');
      },
    },
    {
      what: 'a stroke saved but still on the working copy', asks: true, kept: 'kept',
      steps: async (page) => {
        await strokeOnObject0(page);
        await fileCommand(page, 's', 'kept');
      },
    },
    {
      what: 'a set loaded and left as it was', asks: false, kept: 'numb',
      steps: async (page) => {
        await page.click('#toggle-files');
        await page.click('#add-samples');
        await waitFor('the samples', async () => (await storedNames(page)).length === 8);
        await startEditor(page);
        await fileCommand(page, 'l', 'numb');
        await sleep(200);
      },
    },
  ];
  for (const c of cases) {
    const b = await launch();
    try {
      const page = await open(b.browser, server.url);
      const asked = answering(page);
      await c.steps(page);
      await sleep(300);
      await page.click('#programs a:nth-child(3)');
      await waitFor('num', () => page.url().includes('program=num'));
      await sleep(500);
      assert.deepEqual(asked, c.asks ? ['beforeunload'] : [], c.what);
      const names = await storedNames(page);
      assert.equal(names.some((n) => n.startsWith('rescue')), c.asks, `${c.what}: ${names}`);
      if (c.kept) assert.ok(names.includes(`${c.kept}.map`), c.what);
      assert.deepEqual(await recoveryRecords(page), [], c.what);
      assert.deepEqual(page.errors, [], c.what);
    } finally {
      await b.close();
    }
  }
});

// A record left by an earlier visit is input: taken when it holds the editor's four files, under
// its own name unless that is taken by now; refused, in one line, when it does not.
test('a recovery record found at the next visit is checked, and kept under a free name', async () => {
  const b = await launch();
  try {
    let page = await open(b.browser, server.url);
    const sample = (stem, ext) => readFileSync(join(nativeBuild, 'samples', `${stem}.${ext}`));
    const exts = ['map', 'std', 'inf', 'dat'];
    // rescue1 is another set by now.
    await dropFiles(page, exts.map((ext) => ({ name: `rescue1.${ext}`, data: sample('mirx1', ext) })));
    await waitFor('the set taken', async () => (await storedNames(page)).length === 4);
    const record = (change = {}) => JSON.stringify({ stem: 'rescue1', files: Object.fromEntries(exts.map((ext) =>
      [`rescue1.${ext}`, (change[ext] ?? sample('numb', ext)).toString('base64')])) });
    const damaged = Buffer.from(sample('numb', 'std'));
    damaged[0] ^= 0xff;
    await page.evaluate((good, bad) => {
      localStorage.setItem('pixane.rescue:1-good', good);
      localStorage.setItem('pixane.rescue:2-bad', bad);
    }, record(), record({ std: damaged }));
    await page.reload();
    await waitFor('the lines', async () => /kept as rescue2/.test(await statusLine(page)));
    assert.equal(await statusLine(page), 'The work left unsaved when this page was last left is kept as rescue2 (l rescue2 loads it). ' +
      'Left out a record of unsaved work in this browser that is not what the editor writes.');
    const stored = await storedFiles(page);
    for (const ext of exts) {
      assert.ok(stored[`rescue2.${ext}`].equals(sample('numb', ext)), `rescue2.${ext}`);
      assert.ok(stored[`rescue1.${ext}`].equals(sample('mirx1', ext)), `rescue1.${ext} as it was`);
    }
    assert.equal(Object.keys(stored).length, 8);
    assert.deepEqual(await recoveryRecords(page), []);
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});
