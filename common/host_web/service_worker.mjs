// Writes the site's service worker: the list of the site's files and a version made of their
// contents, in front of site/sw.js.
//   node service_worker.mjs SITE_DIR SW_SOURCE OUT
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

const [site, source, out] = process.argv.slice(2);
const files = [];
(function walk(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) walk(path);
    else if (path !== out) files.push(relative(site, path).split(sep).join('/'));
  }
})(site);
files.sort();
const hash = createHash('sha256');
for (const f of files) hash.update(f + '\0').update(readFileSync(join(site, f))).update('\0');
writeFileSync(out, `// Printed by the web build (service_worker.mjs): the site's files and their version.\n` +
  `const version = '${hash.digest('hex').slice(0, 16)}';\nconst files = ${JSON.stringify(files)};\n\n` + readFileSync(source, 'utf8'));
