// Makes a script of the site small as a server sends it: names shortened, blanks and comments
// gone, with terser. What the page and its tests reach by name (exports, properties, the
// programs' create_NAME) stays.
//   node minify.mjs IN OUT module|script
import { readFileSync, writeFileSync } from 'node:fs';
import { minify } from 'terser';

const [input, output, kind] = process.argv.slice(2);
if (!['module', 'script'].includes(kind)) {
  console.error('usage: node minify.mjs IN OUT module|script');
  process.exit(2);
}
try {
  const { code } = await minify(readFileSync(input, 'utf8'), {
    module: kind === 'module',
    ecma: 2020,
    compress: { passes: 2 },
    mangle: true,
    format: { comments: false },
  });
  writeFileSync(output, code + '\n');
} catch (err) {
  console.error(`${input}: ${err.message}`);
  process.exit(1);
}
