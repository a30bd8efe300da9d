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
const { clock, siteAndBrowser, openForTests, runHeadless, runHeadlessWriting, readWav, waitForPage } = require('./support');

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
  await playJudged(expected.firstToneAt, async (page) => {
    await page.keyboard.press('Enter');
    await page.keyboard.type('crane');
    await page.keyboard.press('Enter');
    await waitForPage(page, runHeadless(script + 'screen\nattrs\npalette\n'));
    const played = await playedSamples(page, expected.samples.length);
    let first = played.findIndex((s, i) => s !== expected.samples[i]);
    assert.strictEqual(first, -1, first < 0 ? '' : `sample ${first} of the sound: ${played[first]}, not ${expected.samples[first]}`);
  });
});

// A busy machine holds the page's work up now and then, and the program wakes for its next tone
// a little late (up to 35 ms here, less than the samples handed ahead): its change still comes
// before the samples of its time are rendered, so the row sounds as the headless run's. A stall
// falls on such a wake in some plays only, so there are five.
test('a scored row sounds sample for sample when the work of the page stalls now and then', async () => {
  const script = `clock ${clock}\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\nwait 3000\n`;
  const expected = headlessSound(script);
  for (let play = 0; play < 5; ++play) await playJudged(expected.firstToneAt, async (page) => {
    await page.keyboard.press('Enter');
    await page.keyboard.type('crane');
    await page.evaluate(() => window.kalbosh.stallNowAndThen(35, 40, 4000));
    await page.keyboard.press('Enter');
    const played = await playedSamples(page, expected.samples.length);
    const first = played.findIndex((s, i) => s !== expected.samples[i]);
    assert.strictEqual(first, -1, first < 0 ? '' : `sample ${first} of the sound: ${played[first]}, not ${expected.samples[first]}`);
  });
});

test('while the mute button is off the program hands no sound to the worklet', async () => {
  const page = await env.browser.newPage();
  await openForTests(page, `${env.site.url}?clock=${clock}`);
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

// The stretches of sound apart from each other by half a second of silence or more, each from
// its first sample that is not zero to its last.
function soundsApart(samples) {
  const out = [];
  let start = -1, zeros = 0;
  for (let i = 0; i <= samples.length; ++i) {
    if (i < samples.length && samples[i] !== 0) {
      if (start < 0) start = i;
      zeros = 0;
    } else if (start >= 0 && (++zeros >= 24000 || i === samples.length)) {
      out.push(samples.slice(start, i - zeros + 1));
      start = -1;
    }
  }
  return out;
}

// The lengths of a stretch's tones and of the silences between them (runs of 100 zeros or more).
function tonesOf(samples) {
  const lengths = [];
  let from = 0;
  for (let i = 0; i < samples.length;) {
    if (samples[i] !== 0) {
      ++i;
      continue;
    }
    let j = i;
    while (j < samples.length && samples[j] === 0) ++j;
    if (j - i >= 100) {
      lengths.push(i - from, j - i);
      from = j;
    }
    i = j;
  }
  lengths.push(samples.length - from);
  return lengths;
}

function firstDifference(got, want) {
  const at = got.findIndex((s, i) => s !== want[i]);
  if (at >= 0) return `sample ${at}: ${got[at]}, not ${want[at]}`;
  return got.length === want.length ? '' : `${got.length} samples, not ${want.length}`;
}

async function openForSound(page, firstToneAt) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await openForTests(page, `${env.site.url}?clock=${clock}&firsttone=${firstToneAt}`);
  await page.click('#screen');  // a gesture that is no key: the sound starts
  await page.waitForFunction(() => window.kalbosh.captureSound(), { polling: 50, timeout: 10000 });
  return errors;
}

// A loaded machine may keep the page's work from the processor for longer than its sound is
// handed ahead (80 ms), and the sound then runs out whatever the page does. So a play in which
// the page's timers waited more than 50 ms while it was shown may be played again, up to three
// times in all; any other play that fails fails the test, telling what the sound did when.
// `play(page)` plays on a page opened for sound; pages it opens beside it are closed after it.
async function playJudged(firstToneAt, play) {
  for (let round = 1; ; ++round) {
    const before = new Set(await env.browser.pages());
    const page = await env.browser.newPage();
    const errors = await openForSound(page, firstToneAt);
    await page.evaluate(() => window.kalbosh.longestWait());
    let failure = null;
    try {
      await play(page);
      assert.deepStrictEqual(errors, []);
    } catch (e) {
      failure = e;
    }
    const told = failure && await page.evaluate(() => ({ waited: window.kalbosh.longestWait(), state: window.kalbosh.soundState(),
                                                          events: window.kalbosh.soundEvents() })).catch(() => null);
    for (const p of await env.browser.pages()) if (!before.has(p)) await p.close();
    if (!failure) return;
    if (told && told.waited > 50 && round < 3) console.log(`play ${round} failed, and may be played again: the page's timers waited up to ${Math.round(told.waited)} ms. ${failure.message}`);
    if (!told || told.waited <= 50 || round === 3) {
      if (told) failure.message += `\nin play ${round}, its timers waited up to ${Math.round(told.waited)} ms; the sound: ${JSON.stringify(told.state)}\n${told.events.join('\n')}`;
      throw failure;
    }
  }
}

// Scores a row and, while it sounds, brings another page to the front: the page's own is hidden.
// Returns the other page.
async function hideWhileARowSounds(page) {
  await page.keyboard.press('Enter');
  await page.keyboard.type('crane');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.kalbosh.soundPosted() > 24000, { polling: 20, timeout: 10000 });
  const other = await env.browser.newPage();
  await other.bringToFront();
  assert.strictEqual(await page.evaluate(() => document.visibilityState), 'hidden');
  return other;
}


// Two scored rows with a rest of the audio between them: the second row's tones, which wake the
// audio, are whole and keep their rhythm, sample for sample.
test('the audio rests after a second of silence and wakes whole for the next scored row', async () => {
  const rows = `clock ${clock}\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\nwait 3000\ntype slate\nkey Enter\nidle\nwait 3000\n`;
  const expected = headlessSound(rows);
  const want = soundsApart(expected.samples);
  assert.strictEqual(want.length, 2, 'the two rows sound apart');

  await playJudged(expected.firstToneAt, async (page) => {
    await page.keyboard.press('Enter');
    await page.keyboard.type('crane');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.kalbosh.soundState().phase === 'resting', { polling: 50, timeout: 10000 });
    assert.strictEqual((await page.evaluate(() => window.kalbosh.soundState())).context, 'suspended');
    await page.keyboard.type('slate');
    await page.keyboard.press('Enter');
    await waitForPage(page, runHeadless(rows + 'screen\nattrs\npalette\n'));
    // The second row has sounded when the audio rests again.
    await page.waitForFunction(() => window.kalbosh.soundState().phase === 'resting', { polling: 50, timeout: 15000 });
    const report = await page.evaluate(() => window.kalbosh.soundReport());
    const got = soundsApart(report.captured);
    assert.strictEqual(got.length, 2, 'the two rows sound apart');
    // The first row is on the sample phase of the headless run; the second starts at the time its
    // key came, on another phase, so its tones are compared by their lengths.
    assert.strictEqual(firstDifference(got[0], want[0]), '', 'row 1');
    const [gotTones, wantTones] = [tonesOf(got[1]), tonesOf(want[1])];
    assert.strictEqual(gotTones.length, wantTones.length, `row 2: ${gotTones} against ${wantTones}`);
    gotTones.forEach((length, i) => assert.ok(Math.abs(length - wantTones[i]) <= 2, `row 2: ${gotTones} against ${wantTones}`));
    assert.strictEqual(report.underruns, 0);
  });
});

// Hidden while a row sounds: the audio stops with the page's clock and goes on where it was. A
// busy machine stalls the page's work as it is hidden (the browser gives a hidden page less of
// the processor, so the samples handed ahead may play out before the page hears of it) and as
// the audio runs again when it is shown: the stalls here last longer than the samples handed
// ahead play, as they did on a loaded machine. A slow audio device may take over a second to
// run again; the page's clock waits for it.
for (const [name, stalls, resumeLate] of [
  ['', {}, 0],
  [' after a stall as it is hidden', { whenHidden: 300 }, 0],
  [' after a stall as its audio runs again', { afterResume: 300 }, 0],
  [' when its audio takes one and a half seconds to run again', {}, 1500],
]) {
  test(`a page hidden while a scored row sounds plays the row whole when it is shown again${name}`, async () => {
    const script = `clock ${clock}\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\nwait 3000\n`;
    const expected = headlessSound(script);
    await playJudged(expected.firstToneAt, async (page) => {
      await page.evaluate((s) => window.kalbosh.stallOnce(s), stalls);
      const other = await hideWhileARowSounds(page);
      await page.evaluate((ms) => window.kalbosh.resumeLate(ms), resumeLate);
      await new Promise((resolve) => setTimeout(resolve, 1500));
      assert.strictEqual((await page.evaluate(() => window.kalbosh.soundState())).context, 'suspended');
      await page.bringToFront();
      await other.close();
      await page.waitForFunction(() => window.kalbosh.soundState().phase === 'resting', { polling: 50, timeout: 15000 });
      const report = await page.evaluate(() => window.kalbosh.soundReport());
      const got = soundsApart(report.captured);
      assert.strictEqual(got.length, 1, `the row sounds in one piece, not ${got.map((piece) => tonesOf(piece).join(',')).join(' and ')}`);
      // Whole: every tone and rest of the row keeps its length, with no gap where the page was
      // hidden. An edge may fall a fraction of a sample apart from the headless run's when the
      // page's first tone is not on its sample phase, so lengths are compared, not samples.
      const want = soundsApart(expected.samples)[0];
      const [gotTones, wantTones] = [tonesOf(got[0]), tonesOf(want)];
      assert.strictEqual(gotTones.length, wantTones.length, `${gotTones} against ${wantTones}`);
      gotTones.forEach((length, i) => assert.ok(Math.abs(length - wantTones[i]) <= 2, `${gotTones} against ${wantTones}`));
      assert.ok(Math.abs(got[0].length - want.length) <= 2, `${got[0].length} samples, not ${want.length}`);
      // None came after its frame had played (the shown page's context ran on before the program
      // had handed the rest of its lead: a tone came 512 samples short), nor over samples given;
      // and the sound never ran out but where it was held, going on from the sample it stopped at.
      assert.deepStrictEqual({ late: report.late, overlapped: report.overlapped, underruns: report.underruns },
                             { late: 0, overlapped: 0, underruns: 0 });
    });
  });
}

// Shown, and its audio never runs again (a device gone): the game goes on without sound.
test('a page shown again whose audio does not run goes on with the game', async () => {
  const page = await env.browser.newPage();
  const errors = await openForSound(page, 0);
  const other = await hideWhileARowSounds(page);
  await page.evaluate(() => window.kalbosh.resumeLate(null));
  await page.bringToFront();
  await other.close();
  await page.keyboard.type('slate');
  await page.keyboard.press('Enter');
  const script = `clock ${clock}\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\ntype slate\nkey Enter\nidle\n`;
  await waitForPage(page, runHeadless(script + 'screen\nattrs\npalette\n'));
  assert.strictEqual((await page.evaluate(() => window.kalbosh.soundState())).context, 'suspended');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// Muted while hidden, shown, and the sound turned on again: the next row is heard.
test('a page muted while it is hidden sounds again when it is shown and the sound is turned on', async () => {
  const page = await env.browser.newPage();
  const errors = await openForSound(page, 0);
  const other = await hideWhileARowSounds(page);
  await page.$eval('#mute', (b) => b.click());
  assert.strictEqual(await page.$eval('#mute', (b) => b.textContent), 'Sound: off');
  await page.bringToFront();
  await other.close();
  await page.click('#mute');
  const before = (await page.evaluate(() => window.kalbosh.soundReport())).captured.length;
  await page.keyboard.type('slate');
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => window.kalbosh.soundReport().then((r) => r.captured.length > n + 24000), { polling: 100, timeout: 15000 }, before);
  assert.deepStrictEqual(errors, []);
  await page.close();
});
