// The page around the screen on phones, tablets and desktops, in headless Chromium: the
// on-screen keyboard, the layout in the viewport, full screen, and the end by keyboard. Taps and
// keys are checked against the native kalbosh-headless with the same keys.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { siteAndBrowser, runHeadless, waitForPage } = require('./support');

const clock = '12:00:00.50';
const env = siteAndBrowser();
const keyNames = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'Enter', 'Backspace', 'Esc', 'F1'];
const look = 'screen\nattrs\npalette\n';

// Each test in a browser context of its own: no stored choice or worker from another test.
async function newPage() {
  const context = await env.browser.createBrowserContext();
  const page = await context.newPage();
  const close = page.close.bind(page);
  page.close = async () => {
    await close();
    await context.close();
  };
  return page;
}

async function openSite(viewport, query = '') {
  const page = await newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.setViewport(viewport);
  await page.goto(`${env.site.url}?clock=${clock}${query}`);
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
  return { page, errors };
}

const phone = (width, height) => ({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
const desktop = { width: 1280, height: 720, deviceScaleFactor: 1 };

// The on-screen key of a name, found as a screen reader finds it: a button of exactly that name.
async function keyButton(page, name) {
  const found = await page.$$(`aria/${name}[role="button"]`);
  const inKeyboard = [];
  for (const handle of found) if (await handle.evaluate((b) => !!b.closest('#keyboard'))) inKeyboard.push(handle);
  assert.strictEqual(inKeyboard.length, 1, `one on-screen key named ${name}`);
  return inKeyboard[0];
}

async function tap(page, name) {
  const box = await (await keyButton(page, name)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Boxes meet in more than the layout's rounding.
function overlap(a, b) {
  const e = 0.5;
  return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height && b.y + e < a.y + a.height;
}

function inside(box, viewport) {
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.5 && box.y + box.height <= viewport.height + 0.5;
}

// Everything the page shows: the screen, the bar and each of its controls, each key.
async function layout(page) {
  return page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; };
    const shown = (e) => e.getClientRects().length > 0;
    const root = document.documentElement;
    return {
      screen: box(document.getElementById('screen')),
      bar: box(document.getElementById('bar')),
      controls: [...document.querySelectorAll('#bar > *')].filter(shown).map((e) => ({ name: e.id || e.textContent.trim(), ...box(e) })),
      keys: [...document.querySelectorAll('#keyboard button')].filter(shown).map((e) => ({ name: e.dataset.key, ...box(e) })),
      scroll: { width: root.scrollWidth, height: root.scrollHeight },
    };
  });
}

function checkLayout(l, viewport) {
  assert.ok(inside(l.screen, viewport), `the screen lies in the viewport: ${JSON.stringify(l.screen)}`);
  assert.ok(Math.abs(l.screen.width / l.screen.height - 720 / 400) < 0.01, `the screen keeps 720:400: ${l.screen.width} x ${l.screen.height}`);
  assert.ok(inside(l.bar, viewport), `the bar lies in the viewport: ${JSON.stringify(l.bar)}`);
  assert.ok(!overlap(l.bar, l.screen), 'the bar is not over the screen');
  for (const c of l.controls) assert.ok(inside(c, viewport), `the control ${c.name} lies in the viewport`);
  for (const k of l.keys) {
    assert.ok(k.width >= 28 && k.height >= 40, `the key ${k.name} is at least 28 x 40: ${k.width} x ${k.height}`);
    assert.ok(inside(k, viewport), `the key ${k.name} lies in the viewport`);
    assert.ok(!overlap(k, l.screen), `the key ${k.name} is not over the screen`);
    assert.ok(!overlap(k, l.bar), `the key ${k.name} is not over the bar`);
  }
  for (let i = 0; i < l.keys.length; ++i)
    for (let j = i + 1; j < l.keys.length; ++j) assert.ok(!overlap(l.keys[i], l.keys[j]), `${l.keys[i].name} and ${l.keys[j].name} apart`);
  assert.ok(l.scroll.width <= viewport.width && l.scroll.height <= viewport.height, `nothing to scroll: ${JSON.stringify(l.scroll)}`);
}

const touchScreens = [
  ['a phone upright', phone(390, 844), (l, v) => assert.ok(l.screen.width >= 0.95 * v.width, `${l.screen.width} of ${v.width} wide`)],
  ['a phone on its side', phone(844, 390), (l, v) => assert.ok(l.screen.height >= 0.5 * v.height, `${l.screen.height} of ${v.height} high`)],
  ['a tablet upright', { ...phone(768, 1024), deviceScaleFactor: 2 }, (l, v) => assert.ok(l.screen.width >= 0.95 * v.width, `${l.screen.width} of ${v.width} wide`)],
];
for (const [name, viewport, big] of touchScreens) {
  test(`on ${name} every key is shown, large enough, and nothing leaves the viewport or covers the screen`, async () => {
    const { page, errors } = await openSite(viewport);
    for (const key of keyNames) await keyButton(page, key);
    const l = await layout(page);
    assert.deepStrictEqual(l.keys.map((k) => k.name).sort(), [...keyNames].sort());
    checkLayout(l, viewport);
    big(l, viewport);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

test('the controls fit in one bar 320 px wide', async () => {
  const viewport = phone(320, 568);
  const { page } = await openSite(viewport);
  const l = await layout(page);
  checkLayout(l, viewport);
  for (const name of ['Sound: on', 'Keyboard', 'Full screen'])
    assert.ok(await page.$(`aria/${name}[role="button"]`), `the control ${name}`);
  await page.close();
});

test('on a desktop the screen fills the window, and the Keyboard control brings the keys, kept for the next visit', async () => {
  const { page } = await openSite(desktop);
  let l = await layout(page);
  assert.strictEqual(l.keys.length, 0, 'no on-screen keys with a mouse');
  checkLayout(l, desktop);
  // The screen meets the edges of its space on one side: not held to whole multiples of 720 x 400.
  const fillsWidth = l.screen.width >= desktop.width - 1;
  const fillsHeight = l.bar.y + l.bar.height + l.screen.height >= desktop.height - 1;
  assert.ok(fillsWidth || fillsHeight, `the screen fills its space: ${JSON.stringify(l.screen)}`);
  assert.ok(l.screen.width > 1.5 * 720);

  const toggle = await page.$('aria/Keyboard[role="button"]');
  assert.strictEqual(await toggle.evaluate((b) => b.getAttribute('aria-pressed')), 'false');
  await toggle.click();
  assert.strictEqual(await toggle.evaluate((b) => b.getAttribute('aria-pressed')), 'true');
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().bottom <=
                                   document.getElementById('keyboard').getBoundingClientRect().top + 0.5, { polling: 20 });
  l = await layout(page);
  assert.strictEqual(l.keys.length, keyNames.length);
  checkLayout(l, desktop);
  assert.notStrictEqual(await page.evaluate(() => document.activeElement.id), 'keys', 'after the click keys go to the game');

  await page.reload();
  assert.strictEqual((await layout(page)).keys.length, keyNames.length, 'the choice is kept');
  await (await page.$('aria/Keyboard[role="button"]')).click();
  assert.strictEqual((await layout(page)).keys.length, 0);
  await page.close();
});

test('a first touch brings the keys on a screen with a mouse', async () => {
  const { page } = await openSite(desktop);
  assert.strictEqual((await layout(page)).keys.length, 0);
  await page.evaluate(() => document.getElementById('stage').dispatchEvent(
    new PointerEvent('pointerdown', { pointerType: 'touch', bubbles: true })));
  assert.strictEqual((await layout(page)).keys.length, keyNames.length);
  await page.close();
});

// The first game's secret word at the held clock, as the loss screen tells it.
function secretWord() {
  const lost = runHeadless(`clock ${clock}\nidle\nkey Enter\nidle\n${'type xxxxx\nkey Enter\nidle\n'.repeat(5)}type xxxxx\nkey Enter\nwait 3000\nscreen\n`);
  const told = lost.screen.map((row) => /THE WORD WAS "([A-Z]{5})"/.exec(row)).find(Boolean);
  assert.ok(told, 'the loss screen tells the word');
  return told[1];
}

// Taps on the keys against the headless runner with the keys of the same names: after each step
// both wait for a key with the same page.
async function playByTaps(page, steps, script) {
  for (const [names, untilIdle, compareLook] of steps) {
    for (const name of names) await tap(page, name);
    script += `key ${names.join(' ')}\nidle\n${untilIdle || ''}`;
    await waitForPage(page, runHeadless(script + compareLook));
  }
  return script;
}

test('a whole game played by taps: a scored row, Backspace, a win and the next game', async () => {
  const { page, errors } = await openSite(phone(390, 844));
  const word = secretWord();
  await playByTaps(page, [
    [['Enter'], '', look],
    [['C', 'R', 'A', 'N', 'E', 'Enter'], '', look],
    [['S', 'H', 'Q'], '', look],
    [['Backspace'], '', look],
    // The win: its prompt, drawn after the first poll, flickers in its palette.
    [[...word.slice(2), 'Enter'], 'wait 500\nidle\n', 'screen\nattrs\n'],
    [['M'], '', look],
  ], `clock ${clock}\nidle\n`);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('text from the system keyboard, whose keys come as Unidentified, reaches the game', async () => {
  const viewport = phone(390, 844);
  const { page, errors } = await openSite(viewport);
  await (await page.$('aria/Keyboard[role="button"]')).tap();  // the on-screen keys away
  assert.strictEqual((await layout(page)).keys.length, 0);
  const screen = await page.$('#screen');
  await screen.tap();  // brings the system's keyboard up
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'typing');
  const cdp = await page.createCDPSession();
  const unidentified = () => cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Unidentified', windowsVirtualKeyCode: 229 });
  const compose = async (text) => {
    await unidentified();
    await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  };
  let script = `clock ${clock}\nidle\n`;
  await unidentified();  // no key of the game: the title stays
  await cdp.send('Input.insertText', { text: '\n' });
  script += 'key Enter\nidle\n';
  await waitForPage(page, runHeadless(script + look));
  // A word composed letter by letter, a slip taken back inside the composition, then committed.
  for (const text of ['c', 'cr', 'crx', 'cr', 'cra', 'cran', 'crane']) await compose(text);
  await cdp.send('Input.insertText', { text: 'crane' });
  script += 'key c r x Backspace a n e\nidle\n';
  await waitForPage(page, runHeadless(script + look));
  await unidentified();
  await cdp.send('Input.insertText', { text: '\n' });
  script += 'key Enter\nidle\n';
  await waitForPage(page, runHeadless(script + look));
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('the end by keyboard: Play again has the focus, Enter starts a new run, Tab moves between the controls', async () => {
  const { page, errors } = await openSite(desktop);
  const title = runHeadless(`clock ${clock}\nidle\n${look}`);
  const focus = () => page.evaluate(() => {
    const e = document.activeElement;
    return { id: e.id, visible: e.matches(':focus-visible'), outline: getComputedStyle(e).outlineStyle };
  });
  const end = async () => {
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.kalbosh.state().ended, { polling: 50 });
  };

  await end();
  assert.deepStrictEqual(await focus(), { id: 'again', visible: true, outline: 'solid' });
  await page.keyboard.press('Enter');
  await waitForPage(page, title);
  assert.strictEqual(await page.evaluate(() => window.kalbosh.state().ended), false);
  assert.notStrictEqual((await focus()).id, 'again', 'the new run has the keys');

  await end();
  await page.keyboard.press('Tab');
  const next = await focus();
  assert.ok(next.id !== 'again' && next.visible && next.outline === 'solid', `Tab moves on, visibly: ${JSON.stringify(next)}`);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.strictEqual((await focus()).id, 'again');
  await page.keyboard.press('Space');
  await waitForPage(page, title);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('Full screen asks the browser for it, and gives it back', async () => {
  const { page } = await openSite(desktop);
  const full = await page.$('aria/Full screen[role="button"]');
  const pressed = (state) => page.waitForFunction((s) => document.getElementById('full').getAttribute('aria-pressed') === s,
                                                  { polling: 20, timeout: 5000 }, state);
  await full.click();
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement, { polling: 20, timeout: 5000 });
  await pressed('true');
  await full.click();
  await page.waitForFunction(() => !document.fullscreenElement, { polling: 20, timeout: 5000 });
  await pressed('false');
  await page.close();
});

test('without the Fullscreen API, Full screen gives the screen and the keys the whole viewport', async () => {
  const viewport = phone(390, 844);
  const page = await newPage();
  await page.evaluateOnNewDocument(() => {
    for (const name of ['requestFullscreen', 'webkitRequestFullscreen']) Object.defineProperty(Element.prototype, name, { value: undefined });
    for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled']) Object.defineProperty(Document.prototype, name, { get: () => false });
  });
  await page.setViewport(viewport);
  await page.goto(`${env.site.url}?clock=${clock}`);
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
  const before = await layout(page);
  const full = await page.$('aria/Full screen[role="button"]');
  await full.tap();
  assert.strictEqual(await full.evaluate((b) => b.getAttribute('aria-pressed')), 'true');
  await page.waitForFunction(() => !document.getElementById('notes').getClientRects().length, { polling: 20 });
  const after = await layout(page);
  checkLayout(after, viewport);
  assert.strictEqual(after.keys.length, keyNames.length);
  assert.ok(after.bar.height < before.bar.height && after.screen.width >= before.screen.width, 'the bar takes less room');
  assert.deepStrictEqual(after.controls.map((c) => c.name), ['full'], 'the way back stays');
  await full.tap();
  assert.strictEqual(await full.evaluate((b) => b.getAttribute('aria-pressed')), 'false');
  assert.deepStrictEqual((await layout(page)).controls.map((c) => c.name), before.controls.map((c) => c.name));
  await page.close();
});
