// Phaser, the game engine, loads atlases that pixsheet wrote and draws frames of them, in the
// distribution's Chromium, headless: what the engine shows is what a game made with it shows.
//
//     node phaser_atlas.mjs DIR SIDE ATLAS... -- FRAME...
//
// DIR holds ATLAS.png and ATLAS.json for each ATLAS. The canvas draws the FRAMEs of the first
// atlas in a row, each SIDE pixels square in a cell twice as large, then those of the next atlas
// below them, over the background colour #010203, which no colour of the default VGA palette is;
// its pixels go to DIR/drawn.rgba (red, green, blue, alpha, row by row). The cells keep the
// frames apart: Phaser's canvas renderer draws a sprite's last line once more below it.
import { copyFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { launch, serve } from '../web/browser.mjs';

const [dir, sideText, ...rest] = process.argv.slice(2);
const split = rest.indexOf('--');
const atlases = rest.slice(0, split);
const frames = rest.slice(split + 1);
const side = Number(sideText);
if (!dir || !(side > 0) || split < 1 || frames.length === 0) {
  console.error('usage: node phaser_atlas.mjs DIR SIDE ATLAS... -- FRAME...');
  process.exit(2);
}

// Phaser as npm ci installed it beside the browser tests.
const require = createRequire(new URL('../web/package.json', import.meta.url));
copyFileSync(require.resolve('phaser/dist/phaser.min.js'), join(dir, 'phaser.min.js'));
writeFileSync(join(dir, 'index.html'), '<!doctype html><html><body style="margin:0"><script src="phaser.min.js"></script></body></html>\n');

const site = await serve(dir);
const chromium = await launch();
try {
  const page = await chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(site.url, { waitUntil: 'load' });
  const pixels = await page.evaluate((atlases, frames, side) => new Promise((resolve, reject) => {
    const cell = 2 * side;
    const width = cell * frames.length;
    const height = cell * atlases.length;
    const game = new Phaser.Game({
      type: Phaser.CANVAS, width, height, backgroundColor: '#010203', pixelArt: true, banner: false,
      audio: { noAudio: true },
      scene: {
        preload() {
          this.load.on('loaderror', (file) => reject(new Error(`Phaser could not load ${file.src}`)));
          for (const atlas of atlases) this.load.atlas(atlas, `${atlas}.png`, `${atlas}.json`);
        },
        create() {
          atlases.forEach((atlas, row) => frames.forEach((frame, i) => {
            if (!this.textures.get(atlas).has(frame)) reject(new Error(`${atlas} has no frame ${frame}`));
            this.add.image(i * cell, row * cell, atlas, frame).setOrigin(0, 0);
          }));
          this.game.events.once('postrender', () => {
            resolve(Array.from(game.canvas.getContext('2d').getImageData(0, 0, width, height).data));
          });
        },
      },
    });
  }), atlases, frames, side);
  if (errors.length) throw new Error(errors.join('\n'));
  writeFileSync(join(dir, 'drawn.rgba'), Buffer.from(pixels));
} finally {
  await chromium.close();
  await site.close();
}
