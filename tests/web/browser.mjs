// The browser tests' and the benchmark's common part: the site served on the loopback by a
// plain static server (no extra headers), and the distribution's Chromium, headless, driven
// through the DevTools protocol.
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.zip': 'application/zip',
};

// Serves `root` on 127.0.0.1 at a free port; only files below it.
export async function serve(root) {
  root = resolve(root);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!(file === root || file.startsWith(root + sep)) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((ok) => server.close(ok)) };
}

export function chromiumPath() {
  const candidates = [process.env.PIXANE_CHROMIUM, '/usr/lib/chromium/chromium'];
  for (const dir of (process.env.PATH || '').split(':')) candidates.push(join(dir, 'chromium'), join(dir, 'chromium-browser'));
  const found = candidates.find((p) => p && existsSync(p));
  if (!found) throw new Error('Chromium not found: install the chromium package (make deps) or set PIXANE_CHROMIUM');
  return found;
}

// A fresh browser with a profile of its own (kept while `profile` is reused, for restarts).
export async function launch(profile = null) {
  const userDataDir = profile || mkdtempSync(join(tmpdir(), 'pixane-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
    '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${userDataDir}`, '--window-size=1100,760',
  ];
  // Chromium's sandbox refuses to run as root; as anybody else it stays on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), args, headless: true, defaultViewport: null, pipe: false });
  return {
    browser,
    userDataDir,
    async close(keepProfile = false) {
      await browser.close();
      if (!keepProfile) rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// Opens the page for `program` and waits for its first picture.
export async function open(browser, url, query = '') {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  await page.goto(url + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.pixaneStats?.firstPictureMs !== null, { timeout: 15000 });
  return page;
}

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
