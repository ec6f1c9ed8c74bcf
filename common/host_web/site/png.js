// F12's PNG as the window writes it: the 320 x 200 picture indexed, with its 256 colours and the
// 5:6 pixel of mode 0x13 in a pHYs chunk; the text screen in true colour. fast-png writes no
// pHYs chunk: its encoder is given one, after the palette as libpng puts it.
import PngEncoder from './fast-png/png_encoder.js';
import { writeCrc } from './fast-png/helpers/crc.js';

class VgaPngEncoder extends PngEncoder {
  encodePLTE() {
    super.encodePLTE();
    this.writeUint32(9);
    this.writeChars('pHYs');
    this.writeUint32(5);  // a pixel 5 wide
    this.writeUint32(6);  // to 6 high; no unit
    this.writeByte(0);
    writeCrc(this, 13);
  }
}

export function png(pixels, width, height, palette) {
  if (!palette) return new PngEncoder({ width, height, data: pixels, depth: 8, channels: 3 }).encode();
  const colours = [];
  for (let i = 0; i < 768; i += 3) colours.push([palette[i], palette[i + 1], palette[i + 2]]);
  return new VgaPngEncoder({ width, height, data: pixels, depth: 8, channels: 1, palette: colours }).encode();
}
