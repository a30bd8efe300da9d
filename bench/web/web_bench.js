// The site in headless Chromium: size, start-up, main-thread CPU while the program waits, the
// rasteriser in WASM, and a session with tones for the audio worklet's underruns.
// Figures, never assertions.   node bench/web/web_bench.js   (after building build-web)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { serveSite, launchBrowser } = require('../../tests/web/support');

const site = process.env.KALBOSH_SITE_DIR || path.resolve(__dirname, '../../build-web/site');
const seconds = Number(process.env.KALBOSH_BENCH_SECONDS || 10);
const soundSeconds = Number(process.env.KALBOSH_BENCH_SOUND_SECONDS || 60);

async function cpuShare(page) {
  const before = await page.metrics();
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = await page.metrics();
  return (100 * (after.TaskDuration - before.TaskDuration)) / ((Date.now() - t0) / 1000);
}

(async () => {
  const wasm = fs.readFileSync(path.join(site, 'kalbosh.wasm'));
  console.log(`kalbosh.wasm: ${(wasm.length / 1024).toFixed(0)} KB, gzipped ${(zlib.gzipSync(wasm, { level: 9 }).length / 1024).toFixed(1)} KB`);
  const server = await serveSite();
  const browser = await launchBrowser();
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

  // A session of scored rows, one after another, with the sound on: the worklet counts the times
  // it ran out of samples while the sound was meant to go on.
  const session = await browser.newPage();
  await session.goto(`${server.url}?test`, { waitUntil: 'load' });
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
  server.close();
})();
