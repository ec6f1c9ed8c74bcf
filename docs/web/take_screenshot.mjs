// The README's picture of the page: the editor with the mirx1 sample loaded and the files
// panel open, taken in headless Chromium.
//   node docs/web/take_screenshot.mjs WEB_BUILD OUT.png
import { resolve, join } from 'node:path';
import { launch, open, serve, sleep } from '../../tests/web/browser.mjs';

const [web, out] = process.argv.slice(2).map((p) => resolve(p));
const server = await serve(join(web, 'site'));
const b = await launch();
try {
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
} finally {
  await b.close();
  await server.close();
}
