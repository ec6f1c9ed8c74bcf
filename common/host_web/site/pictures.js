// F12's picture and the capture's moving picture, as downloads: the web host hands over what the
// window host writes (an indexed picture with its palette, a capture's frames with their delays),
// and well-kept encoders write the files, fetched at their first use: fast-png (png.js) and
// gifenc.
import { download } from './files_panel.js';

// PROGRAM-NNNN.EXT, numbered on from the last of its kind this browser saved.
export function numbered(program, kind, ext) {
  const key = `pixane.${kind}`;
  const n = (Number(localStorage.getItem(key)) || 0) + 1;
  localStorage.setItem(key, String(n));
  return `${program}-${String(n).padStart(4, '0')}.${ext}`;
}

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
      capture.chain.catch(failed('capture'));
    },
    // A frame of palette indices, its colours (red, green, blue), shown for `delayCs` hundredths.
    captureFrame(indices, width, height, colours, delayCs) {
      if (!capture) return false;
      const palette = [];
      for (let i = 0; i < colours.length; i += 3) palette.push([colours[i], colours[i + 1], colours[i + 2]]);
      // The window's GIF keeps each frame as it is drawn over (disposal 1).
      capture.chain = capture.chain.then((gif) => {
        gif.writeFrame(indices, width, height, { palette, delay: delayCs * 10, dispose: 1 });
        return gif;
      });
      return true;
    },
    captureEnd() {
      if (!capture) return false;
      const { program, aspect } = capture;
      capture.chain.then((gif) => {
        gif.finish();
        const bytes = gif.bytes();
        // The logical screen's pixel aspect byte, which gifenc leaves 0: the 5:6 pixel.
        bytes[12] = aspect;
        download(new Blob([bytes], { type: 'image/gif' }), numbered(program, 'captures', 'gif'));
      }).catch(failed('capture'));
      capture = null;
      return true;
    },
  };
}
