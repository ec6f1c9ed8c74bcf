// F12's picture and the capture's moving picture, as downloads: the web host hands over what the
// window host writes (an indexed picture with its palette, a capture's frames with their delays),
// and well-kept encoders write the files: fast-png (png.js) and gifenc. The page fetches this
// module, and it the encoders, at their first use.
import { download, numbered } from './files_panel.js';

// `status(line)` tells the user what went wrong.
export function pictures(status) {
  let capture = null;  // { program, aspect, encoder: Promise of gifenc's encoder, chain }
  const failed = (what) => (err) => status(`Could not make the ${what}: ${err?.message || err}`);

  return {
    // The 320 x 200 picture as palette indices with its colours (768 bytes), or, without, the text
    // screen as red, green and blue.
    screenshot(program, pixels, width, height, palette) {
      import('./png.js').then(({ png }) => {
        download(new Blob([png(pixels, width, height, palette)], { type: 'image/png' }), numbered(program, 'screenshots', 'png'));
      }).catch(failed('screenshot'));
    },

    captureStart(program, aspect) {
      const encoder = import('gifenc').then(({ GIFEncoder }) => GIFEncoder());
      capture = { program, aspect, chain: encoder };
    },
    // A frame of 0x00RRGGBB pixels, shown for `delayCs` hundredths: as palette indices with the
    // colours it has, exactly (a VGA picture never has more than 256).
    captureFrame(pixels, width, height, delayCs) {
      if (!capture) return;
      const index = new Map(), palette = [];
      const indices = new Uint8Array(pixels.length);
      let last = -1, lastIndex = 0;
      for (let i = 0; i < pixels.length; i++) {
        const p = pixels[i];
        if (p !== last) {
          lastIndex = index.get(p);
          if (lastIndex === undefined) {
            lastIndex = palette.length;
            index.set(p, lastIndex);
            palette.push([p >> 16 & 255, p >> 8 & 255, p & 255]);
          }
          last = p;
        }
        indices[i] = lastIndex;
      }
      if (palette.length > 256) {
        status('Could not make the capture: more than 256 colours in one frame');
        capture = null;
        return;
      }
      // The window's GIF keeps each frame as it is drawn over (disposal 1).
      capture.chain = capture.chain.then((gif) => {
        gif.writeFrame(indices, width, height, { palette, delay: delayCs * 10, dispose: 1 });
        return gif;
      });
    },
    captureEnd() {
      if (!capture) return;
      const { program, aspect } = capture;
      capture.chain.then((gif) => {
        gif.finish();
        const bytes = gif.bytes();
        // The logical screen's pixel aspect byte, which gifenc leaves 0: the 5:6 pixel.
        bytes[12] = aspect;
        download(new Blob([bytes], { type: 'image/gif' }), numbered(program, 'captures', 'gif'));
      }).catch(failed('capture'));
      capture = null;
    },
  };
}
