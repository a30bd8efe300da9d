// The page for every player: the board in words in a polite live region, the "Reduce flashing"
// and "Contrast colours" buttons measured on the canvas's pixels, and an axe-core audit.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { clock, siteAndBrowser, runHeadlessWriting, decodePng } = require('./support');

const env = siteAndBrowser();

async function openSite({ media = [], choices = {} } = {}) {
  const page = await env.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.setViewport({ width: 1280, height: 800 });  // every control in the bar
  // Through the protocol: puppeteer's own call knows no forced colours.
  if (media.length) await (await page.createCDPSession()).send('Emulation.setEmulatedMedia', { features: media });
  await page.goto(`${env.site.url}?clock=${clock}`);
  await page.evaluate((choices) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(choices)) localStorage.setItem(k, v);
  }, choices);
  await page.reload();
  await page.waitForFunction(() => window.kalbosh.state() !== null, { polling: 50 });
  return { page, errors };
}

function liveText(page) {
  return page.$$eval('#said p', (ps) => ps.map((p) => p.textContent));
}

async function waitToHear(page, words, timeout = 20000) {
  try {
    await page.waitForFunction((w) => [...document.querySelectorAll('#said p')].some((p) => p.textContent === w),
                               { polling: 50, timeout }, words);
  } catch (e) {
    throw new Error(`the live region never said "${words}"; it holds:\n  ${(await liveText(page)).join('\n  ')}`);
  }
}

// Row 18 from column 28 holds the winner's prompt (in the page the canvas shows).
function promptShown(page) {
  return page.waitForFunction(() => {
    const s = window.kalbosh.state();
    const text = 'PRESS ANY KEY TO GO BACK';
    for (let i = 0; i < text.length; ++i) if (s.page[(17 * 80 + 27 + i) * 2] !== text.charCodeAt(i)) return false;
    return true;
  }, { polling: 100, timeout: 60000 });
}

test('the live region is polite and tells the screens, the letters, Backspace and a scored row', async () => {
  const { page, errors } = await openSite();
  assert.strictEqual(await page.$eval('#said', (d) => d.getAttribute('aria-live')), 'polite');
  await waitToHear(page, 'Kalbosh, the title screen. F1: questions and answers. Esc: leave. Any other key: a new game.');
  await page.keyboard.press('Enter');
  await waitToHear(page, 'A new game. Guess the secret word of five letters in six tries: type a guess, Backspace takes a letter back, Enter makes the guess, Esc leaves.');
  await page.keyboard.type('stx');
  await page.keyboard.press('Backspace');
  await waitToHear(page, 'Backspace: X taken back.');
  await page.keyboard.type('air');
  await page.keyboard.press('Enter');
  await waitToHear(page, 'Row 1: S right place, T wrong place, A not in word, I wrong place, R wrong place.');
  const said = await liveText(page);
  for (const letter of ['S', 'T', 'X', 'A', 'I', 'R']) assert.ok(said.includes(letter), `${letter} not said`);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// The end of a game says what comes next: after a win a key starts the next game; after a loss
// it starts by itself.
test('the live region tells a loss with the word and that a new game comes by itself', async () => {
  const { page, errors } = await openSite();
  await page.keyboard.press('Enter');
  await waitToHear(page, 'A new game. Guess the secret word of five letters in six tries: type a guess, Backspace takes a letter back, Enter makes the guess, Esc leaves.');
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.type('xxxxx');
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction(() => [...document.querySelectorAll('#said p')].some((p) => p.textContent.startsWith('Sorry')), { polling: 50, timeout: 30000 });
  assert.match((await liveText(page)).find((t) => t.startsWith('Sorry')),
               /^Sorry, you didn't guess the word\. The word was [A-Z]{5}\. A new game starts by itself in a few seconds\.$/);
  await waitToHear(page, 'A new game. Guess the secret word of five letters in six tries: type a guess, Backspace takes a letter back, Enter makes the guess, Esc leaves.');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('the two toggles are pressed buttons the browser remembers: flashing starts reduced, more contrast asked for starts the contrast colours', async () => {
  let { page, errors } = await openSite();
  const pressed = () => page.evaluate(() => ['reduce-flashing', 'contrast-colours'].map((id) => document.getElementById(id).getAttribute('aria-pressed')));
  const note = () => page.$eval('#flashing-note', (n) => n.textContent);
  assert.deepStrictEqual(await pressed(), ['true', 'false']);
  assert.match(await note(), /Reduce flashing is on/);
  await page.click('#reduce-flashing');
  await page.click('#contrast-colours');
  assert.deepStrictEqual(await pressed(), ['false', 'true']);
  assert.match(await note(), /Reduce flashing is off/);
  await page.reload();
  assert.deepStrictEqual(await pressed(), ['false', 'true']);
  assert.match(await note(), /Reduce flashing is off/);
  // The keys still go to the game after a click.
  await page.keyboard.press('Enter');
  await waitToHear(page, 'A new game. Guess the secret word of five letters in six tries: type a guess, Backspace takes a letter back, Enter makes the guess, Esc leaves.');
  assert.deepStrictEqual(errors, []);
  await page.close();

  ({ page, errors } = await openSite({ media: [{ name: 'prefers-contrast', value: 'more' }] }));
  assert.deepStrictEqual(await pressed(), ['true', 'true']);
  assert.strictEqual(await page.evaluate(() => window.Module.page.setting('comfort')), 3, 'the program is told');
  await page.click('#contrast-colours');  // the player's own choice wins over the system's
  assert.deepStrictEqual(await pressed(), ['true', 'false']);
  await page.reload();
  assert.deepStrictEqual(await pressed(), ['true', 'false']);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// In forced colours the page's own colours are gone: a pressed toggle still differs from an
// unpressed one, in the fill of its box and the style of its border.
test('a pressed toggle is told from an unpressed one in forced colours', async () => {
  const { page, errors } = await openSite({ media: [{ name: 'forced-colors', value: 'active' }] });
  const looks = await page.evaluate(() => ['reduce-flashing', 'contrast-colours'].map((id) => {
    const b = document.getElementById(id), box = getComputedStyle(b, '::before');
    return { pressed: b.getAttribute('aria-pressed'), fill: box.backgroundColor, border: getComputedStyle(b).borderStyle,
             background: getComputedStyle(b).backgroundColor, forced: matchMedia('(forced-colors: active)').matches };
  }));
  assert.ok(looks[0].forced, 'forced colours are on');
  assert.deepStrictEqual(looks.map((l) => l.pressed), ['true', 'false']);
  assert.notStrictEqual(looks[0].border, looks[1].border, `borders: ${JSON.stringify(looks)}`);
  assert.notStrictEqual(looks[0].fill, looks[1].fill, `boxes: ${JSON.stringify(looks)}`);
  assert.ok(!/^rgba\(0, 0, 0, 0\)$/.test(looks[0].fill), 'the pressed box is filled');
  // What the player sees: the two buttons' boxes, drawn.
  const shots = [];
  for (const id of ['reduce-flashing', 'contrast-colours']) {
    const box = await (await page.$(`#${id}`)).boundingBox();
    shots.push(await page.screenshot({ encoding: 'base64', clip: { x: box.x + 4, y: box.y + box.height / 2 - 6, width: 16, height: 12 } }));
  }
  assert.notStrictEqual(shots[0], shots[1], 'the boxes look different');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// The flash count of the tests' C++ support, for samples {seconds, luminance, red}: pairs of
// opposing changes of a tenth of the relative luminance (the darker below 0.8) or of 20 in
// saturated red, most in any one second.
function worstSecondFlashes(samples) {
  function transitions(key, threshold, luminance) {
    const at = [];
    if (!samples.length) return at;
    let extreme = samples[0][key], direction = 0;
    for (const s of samples) {
      const v = s[key];
      if (direction > 0 && v > extreme) extreme = v;
      if (direction < 0 && v < extreme) extreme = v;
      const towards = v > extreme ? 1 : -1;
      if (Math.abs(v - extreme) >= threshold && towards !== direction && (!luminance || Math.min(v, extreme) < 0.8)) {
        at.push(s.seconds);
        direction = towards;
        extreme = v;
      }
    }
    return at;
  }
  function worst(at) {
    let most = 0;
    for (let last = 0, first = 0; last < at.length; ++last) {
      while (at[last] - at[first] > 1) ++first;
      most = Math.max(most, last - first + 1);
    }
    return Math.floor(most / 2);
  }
  return Math.max(worst(transitions('luminance', 0.1, true)), worst(transitions('red', 20, false)));
}

// Samples the canvas every 10 ms for `seconds`: its mean relative luminance and red flash value.
function sampleCanvas(page, seconds) {
  return page.evaluate((seconds) => new Promise((resolve) => {
    const context = document.getElementById('pixels').getContext('2d');  // the page's pixels, which the screen shows enlarged
    const linear = [];
    for (let i = 0; i < 256; ++i) { const v = i / 255; linear.push(v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)); }
    const samples = [], start = performance.now();
    const timer = setInterval(() => {
      const d = context.getImageData(0, 0, 720, 400).data;
      let lum = 0, red = 0, n = 0;
      for (let y = 0; y < 400; y += 4)
        for (let x = 0; x < 720; x += 3, ++n) {
          const i = (y * 720 + x) * 4, r = linear[d[i]], g = linear[d[i + 1]], b = linear[d[i + 2]];
          lum += 0.2126 * r + 0.7152 * g + 0.0722 * b;
          if (r + g + b > 0 && r / (r + g + b) >= 0.8) red += Math.max(0, (r - g - b) * 320);
        }
      samples.push({ seconds: (performance.now() - start) / 1000, luminance: lum / n, red: red / n });
      if (performance.now() - start > seconds * 1000) { clearInterval(timer); resolve(samples); }
    }, 10);
  }), seconds);
}

// At the defaults (no choice kept) flashing is reduced; turned off by its button, the PC's flicker.
for (const [name, turnOff] of [['at the defaults', false], ['after Reduce flashing is turned off', true]]) {
  test(`the winner's prompt on the canvas ${name}`, async () => {
    const { page, errors } = await openSite();
    if (turnOff) await page.click('#reduce-flashing');
    await page.keyboard.press('Enter');
    await waitToHear(page, 'A new game. Guess the secret word of five letters in six tries: type a guess, Backspace takes a letter back, Enter makes the guess, Esc leaves.');
    await page.keyboard.type('shirt');
    await page.keyboard.press('Enter');
    await waitToHear(page, 'You won! The word was SHIRT. Press any key for a new game.');
    await promptShown(page);
    await waitToHear(page, 'Winner! Press any key for a new game.');
    const samples = await sampleCanvas(page, 2);
    const worst = worstSecondFlashes(samples);
    console.log(`canvas ${name}: ${worst} flashes in the worst second, ${samples.length} samples`);
    if (turnOff) assert.ok(worst >= 5, `the flicker is gone: ${worst} flashes in a second`);
    else assert.ok(worst <= 3, `${worst} flashes in a second`);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

test('Contrast colours paint the marks as kalbosh-headless --contrast-colours does', async () => {
  const script = (d) => `clock ${clock}\nidle\nkey Enter\nidle\ntype stair\nkey Enter\nidle\npng ${d}/row.png\n`;
  const looks = {};
  for (const [key, options] of [['pc', []], ['contrast', ['--contrast-colours']]]) {
    const { dir } = runHeadlessWriting(script, options);
    looks[key] = decodePng(path.join(dir, 'row.png'));
    fs.rmSync(dir, { recursive: true, force: true });
  }
  // The blank beside the letter of each of the first row's five boxes.
  const boxes = [1, 2, 3, 4, 5].map((p) => [(23 + 5 * p) * 9 + 4, 3 * 16 + 8]);
  const expected = (png) => boxes.map(([x, y]) => Array.from(png.rgb.subarray((y * 720 + x) * 3, (y * 720 + x) * 3 + 3)));
  assert.notDeepStrictEqual(expected(looks.pc), expected(looks.contrast));
  for (const [key, choice] of [['pc', '0'], ['contrast', '1']]) {
    const { page, errors } = await openSite({ choices: { 'kalbosh.contrastColours': choice } });
    await page.keyboard.press('Enter');
    await page.keyboard.type('stair');
    await page.keyboard.press('Enter');
    await waitToHear(page, 'Row 1: S right place, T wrong place, A not in word, I wrong place, R wrong place.');
    await page.waitForFunction((boxes, want) => {
      const c = document.getElementById('pixels').getContext('2d');  // the page's pixels, which the screen shows enlarged
      return boxes.every(([x, y], i) => Array.from(c.getImageData(x, y, 1, 1).data).slice(0, 3).join() === want[i].join());
    }, { polling: 50, timeout: 10000 }, boxes, expected(looks[key])).catch(async () => {
      throw new Error(`the canvas's marks are not those of the ${key} PNG`);
    });
    assert.deepStrictEqual(errors, []);
    await page.close();
  }
});

// The on-screen keys' letters stand out from their marks' colours as text must (4.5:1; their
// labels are under the size of large text), in the board's colours and the contrast colours.
for (const contrast of ['0', '1']) {
  test(`the marked on-screen keys' letters are legible${contrast === '1' ? ' in the contrast colours' : ''}`, async () => {
    const { page, errors } = await openSite({ choices: { 'kalbosh.keyboard': 'shown', 'kalbosh.contrastColours': contrast } });
    await page.keyboard.press('Enter');
    await page.keyboard.type('stair');
    await page.keyboard.press('Enter');
    await waitToHear(page, 'Row 1: S right place, T wrong place, A not in word, I wrong place, R wrong place.');
    const keys = await page.$$eval('#keyboard button[data-mark]', (buttons) => buttons.map((b) => {
      const rgb = (c) => c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
      const style = getComputedStyle(b);
      return { key: b.dataset.key, mark: b.dataset.mark, text: rgb(style.color), back: rgb(style.backgroundColor) };
    }));
    assert.deepStrictEqual([...new Set(keys.map((k) => k.mark))].sort(), ['G', 'O', 'W']);
    const luminance = (c) => c.map((v) => v / 255).map((v) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4))
      .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
    for (const k of keys) {
      const [a, b] = [luminance(k.text), luminance(k.back)].sort((x, y) => y - x);
      const ratio = (a + 0.05) / (b + 0.05);
      assert.ok(ratio >= 4.5, `the key ${k.key} (${k.mark}): ${ratio.toFixed(2)}:1, ${k.text} on ${k.back}`);
    }
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

test('axe-core finds nothing serious on the title, in a game and on the final page', async () => {
  const { page, errors } = await openSite();
  const axe = path.join(__dirname, 'node_modules/axe-core/axe.min.js');
  await page.evaluate(fs.readFileSync(axe, 'utf8'));  // from outside: the page's policy takes no inline script
  async function audit(where) {
    const result = await page.evaluate(() => window.axe.run(document));
    const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    assert.deepStrictEqual(bad.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target).join(', ')})`), [], where);
  }
  await audit('the title');
  await page.keyboard.press('Enter');
  await waitToHear(page, 'A new game. Guess the secret word of five letters in six tries: type a guess, Backspace takes a letter back, Enter makes the guess, Esc leaves.');
  await page.keyboard.type('stair');
  await page.keyboard.press('Enter');
  await waitToHear(page, 'Row 1: S right place, T wrong place, A not in word, I wrong place, R wrong place.');
  await audit('a game');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.kalbosh.state().ended, { polling: 50 });
  await audit('the final page');
  // Every control has a name, and the canvas its text alternative.
  const unnamed = await page.evaluate(() => [...document.querySelectorAll('button, a')]
    .filter((e) => !(e.getAttribute('aria-label') || e.textContent.trim())).map((e) => e.outerHTML));
  assert.deepStrictEqual(unnamed, []);
  assert.strictEqual(await page.$eval('#screen', (c) => c.getAttribute('role')), 'application');
  assert.ok((await page.$eval('#screen', (c) => c.getAttribute('aria-label'))).length > 10);
  // Focus shows: a focused button is outlined.
  const outline = await page.evaluate(() => {
    const b = document.getElementById('contrast-colours');
    b.focus({ focusVisible: true });
    return getComputedStyle(b).outlineStyle;
  });
  assert.notStrictEqual(outline, 'none');
  assert.deepStrictEqual(errors, []);
  await page.close();
});
