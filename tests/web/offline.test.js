// The site as an installable app in headless Chromium: its manifest and icons, drawn from the
// title screen; a service worker that plays a second visit with no network, and whose cache a
// new build replaces.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serveSite, launchBrowser, runHeadless, runHeadlessWriting, decodePng, waitForPage } = require('./support');

const clock = '12:00:00.50';
const title = `clock ${clock}\nidle\n`;
const look = 'screen\nattrs\npalette\n';
const siteDir = process.env.KALBOSH_SITE_DIR || path.resolve(__dirname, '../../build-web/site');

async function withSite(replaced, body) {
  const site = await serveSite(replaced);
  const browser = await launchBrowser();
  try {
    await body(site, browser);
  } finally {
    await browser.close();
    site.close();
  }
}

// The title's pixels as kalbosh-headless draws them.
function titlePng() {
  const { dir } = runHeadlessWriting((d) => `${title}png ${d}/title.png\n`);
  const png = decodePng(path.join(dir, 'title.png'));
  fs.rmSync(dir, { recursive: true, force: true });
  return png;
}

test('the page loads with no failed request: its manifest names the icons, which are there', () => withSite(new Map(), async (site, browser) => {
  const page = await browser.newPage();
  const failed = [];
  page.on('requestfailed', (r) => failed.push(r.url()));
  page.on('response', (r) => { if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`); });
  page.on('console', (m) => { if (m.type() === 'error') failed.push(m.text()); });
  await page.goto(`${site.url}?clock=${clock}`);
  await waitForPage(page, runHeadless(title + look));
  const links = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('link[rel]')].map((l) => [l.rel, l.href])));
  const manifest = JSON.parse(await (await fetch(links.manifest)).text());
  assert.strictEqual(manifest.name, 'Kalbosh');
  assert.ok(manifest.start_url && manifest.display && manifest.background_color && manifest.theme_color);
  const sizes = [];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kalbosh-icons-'));
  for (const icon of [...manifest.icons, { src: links.icon, sizes: '32x32' }]) {
    const file = path.join(dir, 'icon.png');
    fs.writeFileSync(file, Buffer.from(await (await fetch(new URL(icon.src, links.manifest))).arrayBuffer()));
    const png = decodePng(file);
    assert.strictEqual(`${png.width}x${png.height}`, icon.sizes, icon.src);
    sizes.push(icon.sizes);
  }
  fs.rmSync(dir, { recursive: true, force: true });
  assert.deepStrictEqual(sizes.sort(), ['192x192', '32x32', '512x512']);
  await new Promise((r) => setTimeout(r, 500));  // a favicon is asked for after the load
  assert.deepStrictEqual(failed, []);
}));

// The icons show the banner's K of the title (columns 3 to 12, rows 3 to 9) in the middle of a
// square of the title's blue: the largest as blocks of 4 x 4 pixels; the smaller ones, being
// reductions, hold in each pixel only colours between those of the title's pixels under it.
test('the icons are the title\'s K, drawn from the title screen', () => {
  const screen = titlePng();
  const at = (png, x, y) => [...png.rgb.subarray((y * png.width + x) * 3, (y * png.width + x) * 3 + 3)];
  const k = { x: 18, y: 32, width: 90, height: 112 }, side = 128;
  const blue = at(screen, 12, 40);
  // The 128 x 128 square the icons are made from, in title pixels.
  const square = (x, y) => {
    const sx = x - (side - k.width) / 2 + k.x, sy = y - (side - k.height) / 2 + k.y;
    return sx >= k.x && sx < k.x + k.width && sy >= k.y && sy < k.y + k.height ? at(screen, sx, sy) : blue;
  };
  const icon = (name) => decodePng(path.join(siteDir, name));
  const big = icon('icon-512.png');
  for (let y = 0; y < 512; ++y)
    for (let x = 0; x < 512; ++x) assert.deepStrictEqual(at(big, x, y), square(x >> 2, y >> 2), `icon-512 at ${x}, ${y}`);
  for (const [name, size] of [['icon-192.png', 192], ['favicon.png', 32]]) {
    const png = icon(name), step = side / size;
    for (let y = 0; y < size; ++y)
      for (let x = 0; x < size; ++x) {
        const low = [255, 255, 255], high = [0, 0, 0];
        for (let sy = Math.floor(y * step); sy < Math.ceil((y + 1) * step); ++sy)
          for (let sx = Math.floor(x * step); sx < Math.ceil((x + 1) * step); ++sx)
            square(sx, sy).forEach((v, c) => { low[c] = Math.min(low[c], v); high[c] = Math.max(high[c], v); });
        const got = at(png, x, y);
        assert.ok(got.every((v, c) => v >= low[c] && v <= high[c]), `${name} at ${x}, ${y}: ${got} outside ${low} .. ${high}`);
      }
  }
});

test('a second visit plays with no network', () => withSite(new Map(), async (site, browser) => {
  const page = await browser.newPage();
  await page.goto(`${site.url}?clock=${clock}`);
  await waitForPage(page, runHeadless(title + look));
  await page.waitForFunction(() => navigator.serviceWorker.controller || new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', () => r(true))), { timeout: 10000 });
  site.close();  // the server is gone
  await page.reload();
  await waitForPage(page, runHeadless(title + look));
  await page.keyboard.press('Enter');
  await page.keyboard.type('crane');
  await page.keyboard.press('Enter');
  await waitForPage(page, runHeadless(`${title}key Enter\nidle\ntype crane\nkey Enter\nidle\n${look}`));
}));

test('a new build\'s worker replaces the cache of the one before', () => {
  const built = fs.readFileSync(path.join(siteDir, 'sw.js'), 'utf8');
  const version = /const version = '([^']+)'/.exec(built)[1];
  const replaced = new Map([['sw.js', built]]);
  return withSite(replaced, async (site, browser) => {
    const page = await browser.newPage();
    await page.goto(`${site.url}?clock=${clock}`);
    const caches = () => page.evaluate(() => caches.keys());
    await page.waitForFunction((v) => caches.keys().then((k) => k.includes(v)), { timeout: 10000, polling: 100 }, version);
    // The next build: another version, the page changed.
    const next = `${version}-next`;
    replaced.set('sw.js', built.replace(version, next));
    replaced.set('index.html', fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8').replace('<title>Kalbosh</title>', '<title>Kalbosh, next</title>'));
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.waitForFunction((v) => caches.keys().then((k) => k.length === 1 && k[0] === v), { timeout: 10000, polling: 100 }, next);
    assert.deepStrictEqual(await caches(), [next]);
    site.close();
    await page.reload();
    assert.strictEqual(await page.title(), 'Kalbosh, next');
  });
});
