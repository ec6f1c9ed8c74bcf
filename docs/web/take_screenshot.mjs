// The README's pictures of the page, taken in headless Chromium: the editor with the mirx1 sample
// loaded and the files panel open on a desktop, or (--phone) on an upright phone, zoomed onto its
// grid with its keys below, given by fingers.
//   node docs/web/take_screenshot.mjs WEB_BUILD OUT.png [--phone]
import { resolve, join } from 'node:path';
import { fingers, launch, middleOf, open, openTouch, pointAt, serve, sleep } from '../../tests/web/browser.mjs';

const [web, out] = process.argv.slice(2, 4).map((p) => resolve(p));
const phone = process.argv.includes('--phone');
const server = await serve(join(web, 'site'));
const b = await launch();
try {
  if (phone) {
    const page = await openTouch(b.browser, server.url, '', [390, 844]);
    const touch = await fingers(page);
    const tap = async (selector) => { await touch.tap(await middleOf(page, selector)); await sleep(300); };
    const key = (name) => `::-p-aria([name="${name}"][role="button"])`;
    await tap('#toggle-files');
    await tap('#add-samples');
    await sleep(500);
    await tap(key('Close the files'));
    await touch.tap(await pointAt(page, 160, 100));
    await sleep(300);
    await page.waitForSelector(`#keys ${key('l')}`);
    await page.$eval(`#keys ${key('l')}`, (e) => e.scrollIntoView());
    await tap(`#keys ${key('l')}`);
    await page.waitForFunction(() => document.activeElement?.id === 'line');
    const cdp = await page.createCDPSession();
    await cdp.send('Input.insertText', { text: 'mirx1' });
    await page.$eval(`#keys ${key('Enter')}`, (e) => e.scrollIntoView());
    await tap(`#keys ${key('Enter')}`);
    await page.$eval('#keys', (e) => e.scrollTo(0, 0));
    // The cursor aside, where a tap does nothing, before the grid fills the view.
    await touch.tap(await pointAt(page, 200, 170));
    await tap(key('Zoom on the grid'));
    await sleep(500);
    await page.screenshot({ path: out });
  } else {
    const page = await open(b.browser, server.url);
    await page.setViewport({ width: 1100, height: 620 });
    page.on('dialog', (d) => d.accept());
    await page.click('#toggle-files');
    await page.click('#add-samples');
    await sleep(500);
    await page.keyboard.press('Space');
    await sleep(300);
    await page.keyboard.press('l');
    for (const ch of 'mirx1') await page.keyboard.press(ch);
    await page.keyboard.press('Enter');
    await sleep(300);
    const r = await page.evaluate(() => { const c = document.getElementById('screen').getBoundingClientRect(); return [c.left + c.width * 0.62, c.top + c.height * 0.55]; });
    await page.mouse.move(...r);
    await sleep(500);
    await page.screenshot({ path: out });
  }
} finally {
  await b.close();
  await server.close();
}
