// The site as an installable app in headless Chromium: its manifest and icons, drawn from the
// title screen; a service worker that plays a second visit with no network, and updates that
// never mix two builds.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { clock, siteDir, shippedName, serveSite, launchBrowser, runHeadless, runHeadlessWriting, decodePng, waitForPage } = require('./support');

const title = `clock ${clock}\nidle\n`;
const look = 'screen\nattrs\npalette\n';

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
  const icon = (name) => decodePng(path.join(siteDir, shippedName(name)));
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

// The site of another build: this build's parts assembled from the page's sources with `change`
// made to them, in a temporary folder (removed by the caller).
function anotherBuild(change) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kalbosh-next-build-'));
  const sources = path.join(dir, 'sources'), webBuild = path.dirname(siteDir);
  fs.cpSync(path.join(__dirname, '../../hosts/web/site'), sources, { recursive: true });
  change(sources);
  execFileSync(process.execPath, [path.join(__dirname, '../../hosts/web/assemble_site.js'), sources,
                                  path.join(webBuild, 'hosts/web/parts'), path.join(dir, 'site'), path.join(webBuild, 'hosts/web/tools')]);
  return { dir, site: path.join(dir, 'site') };
}

const versionOf = (dir) => /version="([^"]+)"|version = '([^']+)'/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8')).slice(1).find(Boolean);

// Every file the page asks for, by name (those its service worker answers too).
function askedBy(page) {
  const asked = [];
  page.on('request', (r) => { if (r.url().startsWith('http')) asked.push(new URL(r.url()).pathname.slice(1) || 'index.html'); });
  return asked;
}

const buildCaches = (page) => page.evaluate(() => caches.keys().then((k) => k.filter((n) => n.startsWith('kalbosh-build-')).sort()));
// Until the registration's newest worker has taken over or been thrown away.
const settled = (page) => page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => r && r.active && !r.installing && !r.waiting),
                                               { timeout: 20000, polling: 100 });
const waitForCaches = (page, want) => page.waitForFunction(
  (w) => caches.keys().then((k) => JSON.stringify(k.filter((n) => n.startsWith('kalbosh-build-')).sort()) === JSON.stringify(w)),
  { timeout: 20000, polling: 100 }, [...want].sort());

// Behind a host that lets browsers keep scripts for a year and asks again for the page each time,
// with a tab of the old build open across the update: the new build's worker takes over with its
// own files only, the old tab goes on with the old build's (its sound worklet, asked for only
// now, among them), and the old build's cache goes once no page of it is open.
test('an update behind long-cached scripts never mixes two builds, and an old tab keeps its own', async () => {
  const next = anotherBuild((sources) => fs.appendFileSync(path.join(sources, 'kalbosh-speaker.js'), "globalThis.kalboshBuild = 'next';\n"));
  const serving = { dir: siteDir };
  const site = await serveSite(new Map(), { caching: true, from: () => serving.dir });
  const browser = await launchBrowser();
  try {
    const [oldFiles, newFiles] = [siteDir, next.site].map((dir) => new Set(fs.readdirSync(dir)));
    const [oldVersion, newVersion] = [siteDir, next.site].map(versionOf);
    assert.notStrictEqual(oldVersion, newVersion);
    const old = await browser.newPage();
    const oldAsked = askedBy(old);
    await old.goto(`${site.url}?clock=${clock}`);
    await waitForPage(old, runHeadless(title + look));
    await old.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 20000, polling: 100 });
    await waitForCaches(old, [oldVersion]);

    serving.dir = next.site;  // the new build goes up
    const fresh = await browser.newPage();
    const freshAsked = askedBy(fresh);
    await fresh.goto(`${site.url}?clock=${clock}`);  // from the old build's cache; the worker looks for an update
    await fresh.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update())).catch(() => {});
    await waitForCaches(fresh, [oldVersion, newVersion]);  // the new one in, the old one kept for the old tab
    // The new worker takes over at once, or once the old one has no work left: either way a page
    // loads one build's files.
    freshAsked.length = 0;
    await fresh.reload();
    await waitForPage(fresh, runHeadless(title + look));
    const oneBuild = (asked) => asked.length > 0 && [oldFiles, newFiles].some((files) => asked.every((name) => files.has(name)));
    assert.ok(oneBuild(freshAsked), `the page asks for files of one build: ${freshAsked}`);

    // The player goes back to the old tab, which starts its sound only now: its worklet is the
    // old build's, from its cache.
    await old.bringToFront();
    const swapped = site.asked.length;
    await old.click('#screen');
    await old.keyboard.press('Enter');
    await old.keyboard.type('crane');
    await old.keyboard.press('Enter');
    await waitForPage(old, runHeadless(`${title}key Enter\nidle\ntype crane\nkey Enter\nidle\n${look}`));
    // Its worklet loaded (a worklet file that does not load leaves the page without sound), not
    // from the host, which has only the new build: from the old build's cache.
    await new Promise((r) => setTimeout(r, 1000));
    assert.strictEqual(await old.$eval('#mute', (b) => b.textContent), 'Sound: on');
    const oldSpeaker = [...oldFiles].find((f) => f.startsWith('kalbosh-speaker.'));
    assert.ok(!newFiles.has(oldSpeaker) && !site.asked.slice(swapped).includes(`/${oldSpeaker}`));
    assert.deepStrictEqual(oldAsked.filter((name) => !oldFiles.has(name)), [], 'the old tab asks only for the old build\'s files');
    assert.deepStrictEqual(await buildCaches(fresh), [oldVersion, newVersion].sort());

    // No page of the old build is left: the new build's worker runs, the next page is of its
    // build alone, and the old build's cache goes.
    await old.close();
    await fresh.close();
    const last = await browser.newPage();
    const lastAsked = askedBy(last);
    await last.goto(`${site.url}?clock=${clock}`);
    await waitForPage(last, runHeadless(title + look));
    await waitForCaches(last, [newVersion]);
    assert.deepStrictEqual(lastAsked.filter((name) => !newFiles.has(name)), [], 'the page asks only for the new build\'s files');
    site.close();  // and the new build plays with no network
    await last.reload();
    await waitForPage(last, runHeadless(title + look));
  } finally {
    await browser.close();
    site.close();
    fs.rmSync(next.dir, { recursive: true, force: true });
  }
});

// A host or cache that hands out the old page with the new worker: the new build is not whole,
// so its worker does not take over and the old build plays on; once the host is right, it does.
test('a new worker whose files are not all of its build does not take over', async () => {
  const next = anotherBuild((sources) => fs.appendFileSync(path.join(sources, 'kalbosh-page.js'), "window.kalboshBuild = 'next';\n"));
  const serving = { dir: siteDir };
  const replaced = new Map();
  const site = await serveSite(replaced, { caching: true, from: () => serving.dir });
  const browser = await launchBrowser();
  try {
    const [oldVersion, newVersion] = [siteDir, next.site].map(versionOf);
    const page = await browser.newPage();
    await page.goto(`${site.url}?clock=${clock}`);
    await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 20000, polling: 100 });
    await waitForCaches(page, [oldVersion]);
    serving.dir = next.site;
    replaced.set('index.html', fs.readFileSync(path.join(siteDir, 'index.html')));  // a stale page in front of the new build
    // The new worker is fetched and tried, and thrown away.
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => new Promise((resolve) => {
      r.addEventListener('updatefound', () => r.installing.addEventListener('statechange', (e) => { if (e.target.state === 'redundant') resolve(); }));
      r.update().catch(resolve);
    })));
    assert.deepStrictEqual(await buildCaches(page), [oldVersion]);
    await page.reload();
    await waitForPage(page, runHeadless(title + look));
    assert.strictEqual(await page.evaluate(() => window.kalboshBuild), undefined, 'the old build plays on');
    replaced.clear();
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await waitForCaches(page, [oldVersion, newVersion]);
    await settled(page);
    await page.reload();
    await waitForPage(page, runHeadless(title + look));
    assert.strictEqual(await page.evaluate(() => window.kalboshBuild), 'next');
    await waitForCaches(page, [newVersion]);
  } finally {
    await browser.close();
    site.close();
    fs.rmSync(next.dir, { recursive: true, force: true });
  }
});
