// The speaker in headless Chromium against the WAV file kalbosh-headless writes: for the same
// keys and held clock the audio worklet plays the same samples.
//
// The browser's machine time follows real time, so its tones start at other machine times than
// the headless runner's; only their times relative to each other come from the program. The page
// is told the headless machine time of the first tone (?firsttone=), and lines its sound up on
// the same sample phase; from the first sound on, both must then agree sample for sample.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { clock, siteAndBrowser, runHeadless, runHeadlessWriting, readWav, waitForPage } = require('./support');

const env = siteAndBrowser();

// What kalbosh-headless writes for the script: the samples from the first sound on, up to the
// last one that is not zero, and the machine time of the first tone.
function headlessSound(script) {
  const { dir, stdout } = runHeadlessWriting((d) => `${script}tones\nsound ${d}/run.wav\n`);
  const samples = readWav(fs.readFileSync(path.join(dir, 'run.wav')));
  fs.rmSync(dir, { recursive: true, force: true });
  const firstTick = Number(/^tone (\d+) /m.exec(stdout)[1]);
  const first = samples.findIndex((s) => s !== 0);
  let end = samples.length;
  while (end > first && samples[end - 1] === 0) --end;
  return { firstToneAt: firstTick * 2048, samples: Array.from(samples.subarray(first, end)) };
}

// Waits until the worklet has played `count` samples from the first sound on.
async function playedSamples(page, count) {
  const deadline = Date.now() + 30000;
  for (;;) {
    const report = await page.evaluate(() => window.kalbosh.soundReport());
    if (report.captured && report.captured.length >= count) return report.captured.slice(0, count);
    if (Date.now() > deadline) throw new Error(`the worklet played ${report.captured?.length ?? 0} of ${count} samples`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test('the worklet plays the samples of the headless WAV for a scored row', async () => {
  const script = `clock ${clock}\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\nwait 3000\n`;
  const expected = headlessSound(script);
  assert.ok(expected.samples.length > 48000, 'the scored row sounds');

  const page = await env.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(`${env.site.url}?test&clock=${clock}&firsttone=${expected.firstToneAt}`);
  await page.click('#screen');  // a gesture that is no key: the sound starts
  await page.waitForFunction(() => window.kalbosh.captureSound(), { polling: 50, timeout: 10000 });
  await page.keyboard.press('Enter');
  await page.keyboard.type('crane');
  await page.keyboard.press('Enter');
  await waitForPage(page, runHeadless(script + 'screen\nattrs\npalette\n'));
  const played = await playedSamples(page, expected.samples.length);
  let first = played.findIndex((s, i) => s !== expected.samples[i]);
  assert.strictEqual(first, -1, first < 0 ? '' : `sample ${first} of the sound: ${played[first]}, not ${expected.samples[first]}`);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('while the mute button is off the program hands no sound to the worklet', async () => {
  const page = await env.browser.newPage();
  await page.goto(`${env.site.url}?test&clock=${clock}`);
  await page.click('#mute');
  let script = `clock ${clock}\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\n`;
  await page.keyboard.press('Enter');
  await page.keyboard.type('crane');
  await page.keyboard.press('Enter');
  await waitForPage(page, runHeadless(script + 'screen\nattrs\npalette\n'));
  assert.strictEqual(await page.evaluate(() => window.kalbosh.soundPosted()), 0);
  // Sound on again: the next scored row is heard.
  await page.click('#mute');
  script += 'type slate\nkey Enter\nidle\n';
  await page.keyboard.type('slate');
  await page.keyboard.press('Enter');
  await waitForPage(page, runHeadless(script + 'screen\nattrs\npalette\n'));
  await page.waitForFunction(() => window.kalbosh.soundPosted() > 0, { polling: 50, timeout: 10000 });
  await page.close();
});
