// The page installable, and working with no network after a first visit: the site served with
// Cache-Control: no-store (so that only the service worker can bring it back), then the server
// stopped; the page loads, the editor starts, a save and a load work, the samples come, the
// players start.
//   node offline_test.mjs WEB_BUILD
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import {
  cell, editorPlaces, fileCommand, launch, mouseTo, open, picture, serve, sleep, startEditor, storedNames, stroke, waitFor,
} from './browser.mjs';

const [webBuild] = process.argv.slice(2).map((p) => resolve(p));
const site = join(webBuild, 'site');

test('after a first visit the page, the editor, its files, the samples and the players need no server', async () => {
  await editorPlaces(site);
  const server = await serve(site, { cacheControl: 'no-store' });
  const b = await launch();
  try {
    let page = await open(b.browser, server.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 15000 });
    // Chromium finds nothing wanting for an installed app: the manifest, its icons, the worker.
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { errors } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(errors, []);

    await server.close();
    // The server is gone: the page comes from the worker's cache alone.
    assert.equal(await page.evaluate((url) => fetch(url + '?direct', { cache: 'no-store', mode: 'no-cors' }).then(() => 'answered', () => 'gone'), server.url + 'nothing'), 'gone');
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 15000 });
    await startEditor(page);
    await stroke(page);
    await page.keyboard.press('NumpadAdd');
    await sleep(100);
    await page.keyboard.press('NumpadSubtract');
    await sleep(100);
    await fileCommand(page, 's', 'offline');
    assert.deepEqual(await storedNames(page), ['offline.dat', 'offline.inf', 'offline.map', 'offline.std']);
    const drawn = (await picture(page)).at(...cell(2, 1));

    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 15000 });
    await startEditor(page);
    await fileCommand(page, 'l', 'offline');
    await mouseTo(page, 200, 170, 5);
    await sleep(200);
    const loaded = await picture(page);
    for (let c = 1; c <= 6; c++) assert.deepEqual(loaded.at(...cell(2, c)), drawn, `cell ${c} loaded`);

    // The samples, and a player with them.
    page.on('dialog', (d) => d.accept());
    await page.click('#toggle-files');
    await page.click('#add-samples');
    await waitFor('the samples', async () => (await storedNames(page)).length === 12);
    await page.close();
    page = await open(b.browser, server.url, '?program=anim');
    await sleep(300);
    const pic = await picture(page);
    assert.ok(pic.data.some((v, i) => i % 4 === 0 && v > 0), 'anim shows its tiles');
    assert.deepEqual(page.errors, []);
  } finally {
    await b.close();
  }
});
