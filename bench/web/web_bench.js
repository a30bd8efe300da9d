// The site in headless Chromium: size, start-up, main-thread CPU while the program waits, the
// rasteriser in WASM, a session with tones for the audio worklet's underruns, and the CPU and
// wake-ups of the whole renderer and of the audio process in a silent guess field.
// Figures, never assertions.   node bench/web/web_bench.js   (after building build-web)
// KALBOSH_BENCH_PART=lighthouse gives Lighthouse's scores alone, mobile and desktop (its npm
// package is pinned in bench/web/package.json, installed by the bench when missing);
// KALBOSH_BENCH_PART=processes measures the processes alone (KALBOSH_SITE_DIR: of any site);
// KALBOSH_BENCH_PART=audio adds the audio's wakes from a rest; KALBOSH_BENCH_PART=page gives the
// page's figures alone (size, a slow first visit, tap to screen).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { serveSite, launchBrowser, openForTests } = require('../../tests/web/support');

const site = process.env.KALBOSH_SITE_DIR || path.resolve(__dirname, '../../build-web/site');
const seconds = Number(process.env.KALBOSH_BENCH_SECONDS || 10);
const soundSeconds = Number(process.env.KALBOSH_BENCH_SOUND_SECONDS || 60);

// Chromium's processes under the browser: {pid, type} for the renderers and the audio service.
function chromiumProcesses(browserPid) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch {}
  }
  const out = [];
  const visit = (pid) => {
    for (const child of children.get(pid) || []) {
      let cmdline = '';
      try { cmdline = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8'); } catch {}
      if (cmdline.includes('--type=renderer')) out.push({ pid: child, type: 'renderer' });
      else if (cmdline.includes('audio.mojom.AudioService')) out.push({ pid: child, type: 'audio' });
      visit(child);
    }
  };
  visit(browserPid);
  return out;
}

// CPU ticks (utime + stime) and voluntary context switches of every thread of `pid`.
function processUsage(pid) {
  let ticks = 0, wakeups = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8').slice(0).split(') ')[1].split(' ');
      ticks += Number(stat[11]) + Number(stat[12]);
      wakeups += Number(/voluntary_ctxt_switches:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8'))[1]);
    } catch {}
  }
  return { ticks, wakeups };
}

// Per kind of process: % of a core and wake-ups a second over `seconds`.
async function processShares(browserPid) {
  const processes = chromiumProcesses(browserPid);
  const before = processes.map((p) => processUsage(p.pid));
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const elapsed = (Date.now() - t0) / 1000;
  const shares = {};
  processes.forEach((p, i) => {
    const after = processUsage(p.pid);
    const s = (shares[p.type] ??= { cpu: 0, wakeups: 0 });
    s.cpu += (100 * (after.ticks - before[i].ticks)) / 100 / elapsed;  // 100 clock ticks a second
    s.wakeups += (after.wakeups - before[i].wakeups) / elapsed;
  });
  return shares;
}

function describeShares(shares) {
  return ['renderer', 'audio'].map((type) => shares[type]
    ? `${type} ${shares[type].cpu.toFixed(2)} % of a core, ${shares[type].wakeups.toFixed(0)} wake-ups/s`
    : `no ${type} process`).join('; ');
}

async function cpuShare(page) {
  const before = await page.metrics();
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = await page.metrics();
  return (100 * (after.TaskDuration - before.TaskDuration)) / ((Date.now() - t0) / 1000);
}

// The silent guess field after the sound has started, in a browser of its own so that its
// processes are this page's: the audio rests a second after the last sound.
async function quietField(server) {
  const quiet = await launchBrowser();
  const field = await quiet.newPage();
  await field.goto(server.url, { waitUntil: 'load' });
  await field.click('#screen');
  await field.keyboard.press('Enter');
  await new Promise((r) => setTimeout(r, 3000));
  console.log(`the silent guess field with the sound started, over ${seconds} s: ${describeShares(await processShares(quiet.process().pid))}`);
  await quiet.close();
}

// Scored rows with a rest of the audio before each: how long the context takes to wake, and how
// long before the first samples handed were due it ran again (negative: their start was lost).
async function wakes(server) {
  const own = await launchBrowser();
  const page = await own.newPage();
  await openForTests(page, server.url, { waitUntil: 'load' });
  await page.click('#screen');
  await page.keyboard.press('Enter');
  const ms = [], spare = [];
  for (let i = 0; i < 5; ++i) {
    await page.waitForFunction(() => window.kalbosh.soundState().phase === 'resting', { polling: 20, timeout: 20000 });
    await page.keyboard.type('crane');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.kalbosh.soundState().phase === 'running', { polling: 5, timeout: 10000 });
    const w = (await page.evaluate(() => window.kalbosh.soundState())).lastWake;
    ms.push(w.ms);
    spare.push(w.spareMs);
  }
  console.log(`the audio waking from a rest for a scored row, 5 times: ${ms.map((m) => m.toFixed(1)).join(', ')} ms; ` +
              `its first samples due ${spare.map((s) => s.toFixed(1)).join(', ')} ms after it ran`);
  await own.close();
}

// Scored rows one after another with the sound on, in a browser of its own: the processes'
// CPU while the worklet plays (it runs in the renderer's audio thread).
async function soundingRows(server) {
  const own = await launchBrowser();
  const page = await own.newPage();
  await page.goto(server.url, { waitUntil: 'load' });
  await page.click('#screen');
  await page.keyboard.press('Enter');
  let playing = true;
  const rows = (async () => {
    while (playing) {
      await page.keyboard.type('crane');
      await page.keyboard.press('Enter');
      await new Promise((r) => setTimeout(r, 1300));
    }
  })();
  await new Promise((r) => setTimeout(r, 1000));
  console.log(`scored rows one after another, sounding, over ${seconds} s: ${describeShares(await processShares(own.process().pid))}`);
  playing = false;
  await rows;
  await own.close();
}

// The site's size as it travels (gzip -9 for each file), and the part of it that is the page
// around the screen: the keyboard, the layout and controls, the app's manifest, icons and worker.
function siteSize() {
  const around = new Set(['kalbosh.css', 'screen-view.js', 'keyboard.js', 'controls.js', 'offline.js',
                          'manifest.webmanifest', 'sw.js', 'favicon.png', 'icon-192.png', 'icon-512.png']);
  let all = 0, page = 0;
  for (const name of fs.readdirSync(site)) {
    const size = zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
    all += size;
    if (around.has(name.replace(/\.[0-9a-f]{12}\./, '.'))) page += size;  // the site names files by their hash
  }
  console.log(`the site gzipped: ${(all / 1024).toFixed(1)} KB, of which ${(page / 1024).toFixed(1)} KB the page around the ` +
              'screen (keyboard, layout, controls, manifest, icons, worker)');
}

// A first visit (a browser context of its own, nothing cached) with the CPU slowed 4 times, as a
// slow phone's: the first title frame; then on a phone's screen a tap on a key to the screen
// repainted with the change, and to the frame after that paint.
async function pageFigures(browser, server) {
  const starts = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulateCPUThrottling(4);
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => performance.getEntriesByName('kalbosh-first-frame').length > 0, { polling: 10 });
    starts.push(await page.evaluate(() => performance.getEntriesByName('kalbosh-first-frame')[0].startTime));
    await context.close();
  }
  starts.sort((a, b) => a - b);
  console.log(`first title frame of a first visit, CPU slowed 4x: median ${starts[2].toFixed(0)} ms (of 5, ${starts[0].toFixed(0)} to ${starts[4].toFixed(0)})`);

  const painted = [], presented = [];
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  for (let i = 0; i < 5; ++i) {
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => performance.getEntriesByName('kalbosh-first-frame').length > 0, { polling: 10 });
    await new Promise((r) => setTimeout(r, 700 + 97 * i));
    await page.evaluate(() => {
      const screen = document.getElementById('screen'), context = screen.getContext('2d'), draw = context.drawImage;
      context.drawImage = function (...a) {
        draw.apply(this, a);
        if (window.tappedAt && !window.paintedAt) {
          window.paintedAt = performance.now();
          requestAnimationFrame(() => { window.presentedAt = performance.now(); });
        }
      };
      addEventListener('pointerdown', (e) => { window.tappedAt = e.timeStamp; }, { capture: true });
    });
    const box = await (await page.$('#keyboard button[data-key="F1"]')).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => window.presentedAt, { polling: 10 });
    const t = await page.evaluate(() => [window.paintedAt - window.tappedAt, window.presentedAt - window.tappedAt]);
    painted.push(t[0]);
    presented.push(t[1]);
  }
  painted.sort((a, b) => a - b);
  presented.sort((a, b) => a - b);
  console.log(`a tap on F1 on the title to the screen repainted: median ${painted[2].toFixed(1)} ms, at most ${painted[4].toFixed(1)} ms; ` +
              `to the next frame: median ${presented[2].toFixed(1)} ms, at most ${presented[4].toFixed(1)} ms`);
  await context.close();
}

// Lighthouse's four scores and its layout shift and timings, as a phone (its default: a mid-range
// phone on a slow 4G, simulated) and as a desktop, each the median run of three by performance.
async function lighthouseFigures(server) {
  const here = __dirname;
  if (!fs.existsSync(path.join(here, 'node_modules/.package-lock.json')))
    require('node:child_process').execFileSync('npm', ['ci', '--no-audit', '--no-fund'], { cwd: here, stdio: 'inherit' });
  const { default: lighthouse } = await import(path.join(here, 'node_modules/lighthouse/core/index.js'));
  const { default: desktop } = await import(path.join(here, 'node_modules/lighthouse/core/config/desktop-config.js'));
  const browser = await launchBrowser();
  const port = Number(new URL(browser.wsEndpoint()).port);
  for (const [name, config] of [['mobile', undefined], ['desktop', desktop]]) {
    const runs = [];
    for (let i = 0; i < 3; ++i) {
      const { lhr } = await lighthouse(server.url, { port, output: 'json', logLevel: 'error' }, config);
      runs.push(lhr);
    }
    runs.sort((a, b) => a.categories.performance.score - b.categories.performance.score);
    const lhr = runs[1];
    const score = (c) => Math.round(lhr.categories[c].score * 100);
    const audit = (a) => lhr.audits[a].displayValue ?? lhr.audits[a].numericValue;
    const failing = Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
                                                            a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable');
    console.log(`Lighthouse ${name}: performance ${score('performance')} (runs ${runs.map((r) => Math.round(r.categories.performance.score * 100)).join(', ')}), ` +
                `accessibility ${score('accessibility')}, best practices ${score('best-practices')}, SEO ${score('seo')}; ` +
                `FCP ${audit('first-contentful-paint')}, LCP ${audit('largest-contentful-paint')}, TBT ${audit('total-blocking-time')}, ` +
                `CLS ${audit('cumulative-layout-shift')}`);
    if (failing.length) console.log(`  short of full marks: ${failing.map((a) => a.id).join(', ')}`);
  }
  await browser.close();
}

(async () => {
  if (process.env.KALBOSH_BENCH_PART === 'lighthouse') {
    const server = await serveSite(new Map(), { compress: true });
    await lighthouseFigures(server);
    server.close();
    return;
  }
  if (process.env.KALBOSH_BENCH_PART === 'page') {  // the page's figures alone
    siteSize();
    const server = await serveSite();
    const browser = await launchBrowser();
    await pageFigures(browser, server);
    await browser.close();
    server.close();
    return;
  }
  if (process.env.KALBOSH_BENCH_PART) {  // these figures alone, of any site
    const server = await serveSite();
    await quietField(server);
    await soundingRows(server);
    if (process.env.KALBOSH_BENCH_PART === 'audio') await wakes(server);  // this site's only
    server.close();
    return;
  }
  const wasm = fs.readFileSync(path.join(site, fs.readdirSync(site).find((name) => name.endsWith('.wasm'))));
  console.log(`kalbosh.wasm: ${(wasm.length / 1024).toFixed(0)} KB, gzipped ${(zlib.gzipSync(wasm, { level: 9 }).length / 1024).toFixed(1)} KB`);
  siteSize();
  const server = await serveSite();
  const browser = await launchBrowser();
  await pageFigures(browser, server);
  const page = await browser.newPage();
  const starts = [];
  for (let i = 0; i < 5; ++i) {
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => performance.getEntriesByName('kalbosh-first-frame').length > 0, { polling: 10 });
    starts.push(await page.evaluate(() => performance.getEntriesByName('kalbosh-first-frame')[0].startTime));
  }
  starts.sort((a, b) => a - b);
  console.log(`first title frame after the page starts loading: median ${starts[2].toFixed(0)} ms (of 5 loads, ${starts[0].toFixed(0)} to ${starts[4].toFixed(0)})`);
  // Key to screen on the title, where the polling loop runs ahead of real time while nothing changes.
  const latencies = [];
  for (let i = 0; i < 5; ++i) {
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => performance.getEntriesByName('kalbosh-first-frame').length > 0, { polling: 10 });
    await new Promise((r) => setTimeout(r, 700 + 97 * i));
    await page.evaluate(() => {
      const p = Module.page, frame = p.frame;
      p.frame = (pixels, ...a) => { if (pixels && window.pressedAt && !window.shownAt) window.shownAt = performance.now(); frame(pixels, ...a); };
      addEventListener('keydown', () => { window.pressedAt = performance.now(); }, { capture: true });
    });
    await page.keyboard.press('F1');
    await page.waitForFunction(() => window.shownAt, { polling: 10 });
    latencies.push(await page.evaluate(() => window.shownAt - window.pressedAt));
  }
  latencies.sort((a, b) => a - b);
  console.log(`F1 on the title to the first changed frame: median ${latencies[2].toFixed(1)} ms, at most ${latencies[4].toFixed(1)} ms`);
  await page.goto(server.url, { waitUntil: 'load' });
  await new Promise((r) => setTimeout(r, 1000));
  console.log(`main thread idle on the title: ${(await cpuShare(page)).toFixed(2)} % of a core over ${seconds} s`);
  await page.keyboard.press('Enter');
  await new Promise((r) => setTimeout(r, 3000));  // the game screen is drawn and its tones end
  console.log(`main thread in the guess field: ${(await cpuShare(page)).toFixed(2)} % of a core over ${seconds} s`);

  const renderMs = await page.evaluate(() => Module._kalbosh_full_render_ms(1000));
  console.log(`a full-page render (every cell of a busy page) in WASM: ${(renderMs * 1000).toFixed(0)} us`);
  for (const [name, comfort] of [['as on the PC', 0], ['with reduced flashing', 1], ['with contrast colours', 2], ['with both', 3]]) {
    const frameMs = await page.evaluate((c) => Module._kalbosh_flicker_frame_ms(1000, c), comfort);
    console.log(`a win-prompt flicker frame in WASM, ${name}: ${(frameMs * 1000).toFixed(0)} us`);
  }

  // The winner's prompt itself, as on the PC and with both of the page's comfort buttons on.
  for (const [name, choices] of [['as on the PC', { 'kalbosh.reduceFlashing': '0' }], ['with Reduce flashing and Contrast colours', { 'kalbosh.reduceFlashing': '1', 'kalbosh.contrastColours': '1' }]]) {
    const win = await browser.newPage();
    await win.goto(`${server.url}?clock=12:00:00.50`, { waitUntil: 'load' });
    await win.evaluate((c) => { localStorage.clear(); for (const [k, v] of Object.entries(c)) localStorage.setItem(k, v); }, choices);
    await win.reload({ waitUntil: 'load' });
    await new Promise((r) => setTimeout(r, 500));
    await win.keyboard.press('Enter');
    await new Promise((r) => setTimeout(r, 500));
    await win.keyboard.type('shirt');  // the word of the first game at this clock
    await win.keyboard.press('Enter');
    await win.waitForFunction(() => [...document.querySelectorAll('#said p')].some((p) => p.textContent.startsWith('Winner!')), { polling: 100, timeout: 60000 });
    console.log(`main thread on the win prompt ${name}: ${(await cpuShare(win)).toFixed(2)} % of a core over ${seconds} s`);
    await win.close();
  }

  // A session of scored rows, one after another, with the sound on: the worklet counts the times
  // it ran out of samples while the sound was meant to go on.
  const session = await browser.newPage();
  await openForTests(session, server.url, { waitUntil: 'load' });
  await session.click('#screen');
  await session.waitForFunction(() => window.kalbosh.captureSound(), { polling: 50 });
  const before = await session.metrics();
  const t0 = Date.now();
  await session.keyboard.press('Enter');
  while (Date.now() - t0 < soundSeconds * 1000) {
    await session.keyboard.type('crane');
    await session.keyboard.press('Enter');
    await new Promise((r) => setTimeout(r, 1300));
  }
  const after = await session.metrics();
  const report = await session.evaluate(() => window.kalbosh.soundReport());
  const posted = await session.evaluate(() => window.kalbosh.soundPosted());
  const busy = (100 * (after.TaskDuration - before.TaskDuration)) / ((Date.now() - t0) / 1000);
  console.log(`a ${soundSeconds} s session of scored rows: ${report.underruns} audio underruns, ` +
              `${(posted / 48000).toFixed(1)} s of samples handed to the worklet, main thread ${busy.toFixed(2)} % of a core`);
  await browser.close();

  await quietField(server);
  await soundingRows(server);
  await wakes(server);
  server.close();
})();
