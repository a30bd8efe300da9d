// The site in headless Chromium against the native kalbosh-headless: for the same keys and the
// same held clock the page must hold the same page, attributes and palette.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { clock, siteDir, siteAndBrowser, openForTests, runHeadless, waitForPage } = require('./support');

const env = siteAndBrowser();

// Presses keys as a player would: 'F1', 'Shift+F1', 'Alt+KeyA'; or types text.
async function press(page, keys) {
  for (const k of keys) {
    if (k.text !== undefined) {
      await page.keyboard.type(k.text);
      continue;
    }
    const parts = k.split('+');
    const key = parts.pop();
    for (const m of parts) await page.keyboard.down(m);
    await page.keyboard.press(key);
    for (const m of parts.reverse()) await page.keyboard.up(m);
  }
}

async function openSite() {
  const page = await env.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(`${env.site.url}?clock=${clock}`);
  return { page, errors };
}

// Both sides start on the title; `steps` are [browser keys, headless lines], each followed by a
// wait until the program asks for a key.
async function compareAfter(steps) {
  let script = `clock ${clock}\nidle\n`;
  const { page, errors } = await openSite();
  await waitForPage(page, runHeadless(script + 'screen\nattrs\npalette\n'));
  for (const [keys, lines] of steps) {
    script += `${lines}\nidle\n`;
    await press(page, keys);
    const expected = runHeadless(script + 'screen\nattrs\npalette\n');
    await waitForPage(page, expected);
    if (expected.ended) await page.waitForFunction(() => window.kalbosh.state().ended, { polling: 50 });
  }
  assert.deepStrictEqual(errors, []);
  await page.close();
}

test('the title as kalbosh-headless shows it', () => compareAfter([]));

test('F1 opens the questions and answers', () => compareAfter([[['F1'], 'key F1\nidle\nwait 500']]));

test('a key starts a game and a guess is scored', () =>
  compareAfter([
    [['Enter'], 'key Enter'],
    [[{ text: 'crane' }, 'Enter'], 'type crane\nkey Enter'],
  ]));

test('the prompt of the questions blinks in both phases', async () => {
  const { page } = await openSite();
  await press(page, ['F1']);
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey F1\nidle\nwait 500\nidle\nscreen\nattrs\npalette\n`));
  await page.waitForFunction(() => !window.kalbosh.state().blinkVisible, { polling: 20, timeout: 10000 });
  await page.waitForFunction(() => window.kalbosh.state().blinkVisible, { polling: 20, timeout: 10000 });
  await page.close();
});

// Each press must reach the program as the PC key named for the headless runner.
const keyTable = [
  ['F1 opens the questions', ['F1'], 'key F1\nidle\nwait 500'],
  ['Shift+F1 is another key: a game starts', ['Shift+F1'], 'key Shift+F1'],
  ['Ctrl+F1 and Alt+F1 are other keys', ['Control+F1', 'Alt+F1'], 'key Ctrl+F1 Alt+F1'],
  ['F11 and F12', ['F12'], 'key F12'],
  ['Esc ends the program', ['Escape'], 'key Esc'],
  ['Alt+Esc gives no code: F1 after it still opens the questions', ['Alt+Escape', 'F1'], 'key Alt+Esc F1\nidle\nwait 500'],
  ['Ctrl+Up gives no code either', ['Control+ArrowUp', 'F1'], 'key Ctrl+Up F1\nidle\nwait 500'],
];
for (const [name, keys, lines] of keyTable) test(`keys on the title: ${name}`, () => compareAfter([[keys, lines]]));

const fieldTable = [
  ['letters in either case', [{ text: 'aB' }], 'type aB'],
  ['Backspace takes one back', [{ text: 'abc' }, 'Backspace'], 'type abc\nkey Backspace'],
  ['Alt and Ctrl letters, digits, keypad and arrows are not letters',
   ['Alt+KeyA', 'Control+KeyB', 'Alt+Digit1', 'Digit7', 'Numpad3', 'ArrowLeft', 'Home', 'Delete', 'KeyC'],
   'key Alt+A Ctrl+B Alt+1 7 3 Left Home Del c'],
];
for (const [name, keys, lines] of fieldTable)
  test(`keys in the guess field: ${name}`, () => compareAfter([[['Enter'], 'key Enter'], [keys, lines]]));

test('Play again starts a new run after the end', async () => {
  const { page, errors } = await openSite();
  await press(page, ['Escape']);
  await page.waitForFunction(() => window.kalbosh.state().ended, { polling: 50 });
  await page.click('#again');
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nscreen\nattrs\npalette\n`));
  assert.strictEqual(await page.evaluate(() => window.kalbosh.state().ended), false);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('the mute button is remembered by the browser and leaves the keys to the game', async () => {
  const { page, errors } = await openSite();
  assert.strictEqual(await page.$eval('#mute', (b) => b.textContent), 'Sound: on');
  await page.click('#mute');
  await page.reload();
  assert.strictEqual(await page.$eval('#mute', (b) => b.textContent), 'Sound: off');
  await press(page, ['F1']);
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey F1\nidle\nwait 500\nidle\nscreen\nattrs\npalette\n`));
  await page.click('#mute');
  assert.strictEqual(await page.$eval('#mute', (b) => b.textContent), 'Sound: on');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// The shipped site holds only what players load; the tests' hooks come from the tests' side, and
// no address of the shipped page (?test among them) loads anything of them.
test('the hooks only the tests use are in the page only when the tests put them there', async () => {
  const shipped = fs.readdirSync(siteDir);
  for (const file of fs.readdirSync(path.join(__dirname, 'hooks')))
    assert.ok(!shipped.some((name) => name.startsWith(path.basename(file, '.js'))), `${file} in the shipped site`);
  for (const [query, injected] of [['', false], ['&test', false], ['', true]]) {
    const page = await env.browser.newPage();
    env.site.asked.length = 0;
    const url = `${env.site.url}?clock=${clock}${query}`;
    if (injected) await openForTests(page, url);
    else await page.goto(url);
    await waitForPage(page, runHeadless(`clock ${clock}\nidle\nscreen\nattrs\npalette\n`));
    await page.click('#screen');  // the sound starts: its worklet loads
    await page.waitForFunction(() => document.getElementById('mute').textContent === 'Sound: on', { polling: 50 });
    const deadline = Date.now() + 10000;
    while (!env.site.asked.some((name) => name.startsWith('/kalbosh-speaker')) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    await new Promise((r) => setTimeout(r, 300));  // the capture's module follows the speaker's
    const asked = env.site.asked.filter((name) => name.startsWith('/test-hooks/'));
    assert.strictEqual(await page.evaluate(() => typeof window.kalbosh.captureSound), injected ? 'function' : 'undefined', `"${query}"`);
    assert.strictEqual(await page.evaluate(() => typeof window.kalbosh.state), 'function');
    assert.deepStrictEqual(asked, injected ? ['/test-hooks/kalbosh-speaker-capture.js'] : [], `"${query}"`);
    await page.close();
  }
});

// The questions' prompt blinks, so frames keep coming with the machine time they show.
test('machine time holds while the page is hidden and goes on when it is shown', async () => {
  const { page, errors } = await openSite();
  await press(page, ['F1']);
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey F1\nidle\nwait 500\nidle\nscreen\nattrs\npalette\n`));
  const seconds = async () => (await page.evaluate(() => window.kalbosh.state().machineTime)) / 1193182;
  const before = await seconds();
  const hiddenAt = Date.now();
  const other = await env.browser.newPage();
  await other.bringToFront();
  assert.strictEqual(await page.evaluate(() => document.visibilityState), 'hidden');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const hidden = await seconds();
  await new Promise((resolve) => setTimeout(resolve, 2000));
  assert.strictEqual(await seconds(), hidden, 'no frame while hidden');
  await page.bringToFront();
  const hiddenFor = (Date.now() - hiddenAt) / 1000;
  await other.close();
  await page.waitForFunction((t) => window.kalbosh.state().machineTime / 1193182 > t + 1, { polling: 50, timeout: 10000 }, hidden);
  const wall = (Date.now() - hiddenAt) / 1000;
  const after = await seconds();
  // Machine time went on by the time shown, give or take a blink, not by the time hidden.
  assert.ok(after - before < wall - hiddenFor + 0.75, `${(after - before).toFixed(2)} s of machine time in ${wall.toFixed(2)} s, ${hiddenFor.toFixed(2)} s of them hidden`);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// A page shown again holds its clock still until its sound goes on; keys that come in that moment
// (the player types as the tab comes back) are stamped at the clock's very moment. The program
// must take them and give the page back, not ask for them over and over.
test('keys typed as a hidden page is shown again reach the game', async () => {
  const page = await env.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await openForTests(page, `${env.site.url}?clock=${clock}`);
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nscreen\nattrs\npalette\n`));
  await press(page, ['Enter']);  // the sound starts with the first key
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey Enter\nidle\nscreen\nattrs\npalette\n`));
  const other = await env.browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden && window.kalbosh.soundState().heldForHide && window.kalbosh.soundState().context === 'suspended',
                             { polling: 50, timeout: 15000 });
  // Typed in the very task that shows the page, after the page's own listener has seen it.
  await page.evaluate(() => document.addEventListener('visibilitychange', () => {
    if (document.hidden) return;
    for (const key of [...'crane', 'Enter'])
      window.dispatchEvent(new KeyboardEvent('keydown', { key, code: key.length === 1 ? `Key${key.toUpperCase()}` : key }));
  }, { once: true }));
  await page.bringToFront();
  await other.close();
  // A page that never gives its thread back answers nothing: this wait ends the test then.
  let stuck;
  await Promise.race([
    waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\nscreen\nattrs\n`)),
    new Promise((resolve, reject) => { stuck = setTimeout(() => reject(new Error('the page stopped answering')), 40000); }),
  ]).finally(() => clearTimeout(stuck));
  assert.deepStrictEqual(errors, []);
  await page.close();
});
