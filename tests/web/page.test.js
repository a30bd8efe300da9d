// The page around the screen on phones, tablets and desktops, in headless Chromium: the
// on-screen keyboard, the layout in the viewport, the PC monitor's proportions and square pixels,
// no layout shift, full screen, the focus, and the end by keyboard. Taps and keys are checked
// against the native kalbosh-headless with the same keys.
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
      notes: box(document.getElementById('notes')),
      controls: [...document.querySelectorAll('#bar button')].filter(shown).map((e) => ({ name: e.id, ...box(e) })),
      keys: [...document.querySelectorAll('#keyboard button')].filter(shown)
        .map((e) => ({ name: e.dataset.key, ...box(e), spills: e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight })),
      links: [...document.querySelectorAll('a')].filter(shown).map((e) => ({ name: e.textContent, ...box(e) })),
      square: root.classList.contains('square'),
      scroll: { width: root.scrollWidth, height: root.scrollHeight },
    };
  });
}

// The keys' height where the viewport has room for them (500 px and up): 44 px, the smallest
// comfortable touch target; never less than 24 x 24.
function checkLayout(l, viewport) {
  assert.ok(inside(l.screen, viewport), `the screen lies in the viewport: ${JSON.stringify(l.screen)}`);
  const aspect = l.square ? 720 / 400 : 4 / 3;
  assert.ok(Math.abs(l.screen.width / l.screen.height - aspect) < 0.01, `the screen keeps ${l.square ? '720:400' : '4:3'}: ${l.screen.width} x ${l.screen.height}`);
  assert.ok(inside(l.bar, viewport), `the bar lies in the viewport: ${JSON.stringify(l.bar)}`);
  assert.ok(!overlap(l.bar, l.screen), 'the bar is not over the screen');
  for (const c of l.controls) {
    assert.ok(inside(c, viewport), `the control ${c.name} lies in the viewport`);
    assert.ok(c.height >= 44, `the control ${c.name} is 44 px high or more: ${c.height}`);
  }
  for (const a of l.links) assert.ok(a.height >= 24, `the link ${a.name} is 24 px high or more: ${a.height}`);
  for (const k of l.keys) {
    assert.ok(k.width >= 24 && k.height >= (viewport.height >= 500 ? 44 : 24), `the key ${k.name} is large enough: ${k.width} x ${k.height}`);
    assert.ok(!k.spills, `the label of ${k.name} fits in its key`);
    assert.ok(inside(k, viewport), `the key ${k.name} lies in the viewport`);
    assert.ok(!overlap(k, l.screen), `the key ${k.name} is not over the screen`);
    assert.ok(!overlap(k, l.bar), `the key ${k.name} is not over the bar`);
  }
  for (let i = 0; i < l.keys.length; ++i)
    for (let j = i + 1; j < l.keys.length; ++j) assert.ok(!overlap(l.keys[i], l.keys[j]), `${l.keys[i].name} and ${l.keys[j].name} apart`);
  assert.ok(l.scroll.width <= viewport.width && l.scroll.height <= viewport.height, `nothing to scroll: ${JSON.stringify(l.scroll)}`);
}

// Upright, the screen takes the whole width at 4:3, just below the bar in one row.
function fullWidth(l, v) {
  assert.ok(Math.abs(l.screen.width - v.width) < 0.5 && Math.abs(l.screen.height - v.width * 3 / 4) < 0.5,
            `${l.screen.width} x ${l.screen.height} at ${v.width} wide`);
  assert.ok(Math.abs(l.screen.y - (l.bar.y + l.bar.height)) < 0.5, 'no black between the bar and the screen');
  assert.ok(l.controls.every((c) => Math.abs(c.y - l.controls[0].y) < 0.5), `the bar in one row: ${JSON.stringify(l.controls)}`);
}
const touchScreens = [
  ['a phone upright', phone(390, 844), fullWidth],
  ['a small phone upright', phone(360, 640), fullWidth],
  ['the smallest phone upright', phone(320, 568), fullWidth],
  ['a phone on its side', phone(844, 390), (l, v) => assert.ok(l.screen.height >= 0.4 * v.height, `${l.screen.height} of ${v.height} high`)],
  ['a tablet upright', { ...phone(768, 1024), deviceScaleFactor: 2 }, fullWidth],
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

// The choices wait behind Settings where the bar is narrow; opened, every one fits the rules.
test('the controls fit in one bar 320 px wide, the choices behind Settings', async () => {
  const viewport = phone(320, 568);
  const { page } = await openSite(viewport);
  let l = await layout(page);
  checkLayout(l, viewport);
  assert.deepStrictEqual(l.controls.map((c) => c.name), ['mute', 'record', 'more']);
  const last = l.controls[l.controls.length - 1];
  assert.ok(viewport.width - (last.x + last.width) >= 64, `room for Share, shown after a game: ${JSON.stringify(last)}`);
  const more = await page.$('aria/Settings[role="button"]');
  await more.tap();
  assert.strictEqual(await more.evaluate((b) => b.getAttribute('aria-expanded')), 'true');
  l = await layout(page);
  checkLayout(l, viewport);
  assert.deepStrictEqual(l.controls.map((c) => c.name), ['mute', 'record', 'more', 'keys', 'full', 'square-pixels', 'reduce-flashing', 'contrast-colours']);
  for (const name of ['Sound: on', 'Keyboard', 'Full screen', 'Square pixels', 'Reduce flashing', 'Contrast colours'])
    assert.ok(await page.$(`aria/${name}[role="button"]`), `the control ${name}`);
  await more.tap();
  assert.deepStrictEqual((await layout(page)).controls.map((c) => c.name), ['mute', 'record', 'more']);
  await page.close();
});

test('on a desktop the screen fills the window, and the Keyboard control brings the keys, kept for the next visit', async () => {
  const { page } = await openSite(desktop);
  let l = await layout(page);
  assert.strictEqual(l.keys.length, 0, 'no on-screen keys with a mouse');
  checkLayout(l, desktop);
  // The screen meets the edges of its space on one side: not held to whole multiples of 720 x 400.
  const fillsWidth = l.screen.width >= desktop.width - 1;
  const fillsHeight = l.bar.y + l.bar.height + l.screen.height + l.notes.height >= desktop.height - 1;
  assert.ok(fillsWidth || fillsHeight, `the screen fills its space: ${JSON.stringify(l.screen)}`);
  assert.ok(l.screen.width > 720, "larger than the page's pixels");
  assert.ok(Math.abs(l.screen.x + l.screen.width / 2 - desktop.width / 2) < 0.5, 'centred');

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
  await (await page.$('aria/Settings[role="button"]')).tap();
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
  await (await page.$('aria/Settings[role="button"]')).tap();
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

// The PC monitor's 4:3 by default; "Square pixels" shows 720:400, remembered. Measured on a
// desktop and on a phone upright (behind Settings there).
const boxes = [
  ['a desktop', { width: 1280, height: 800, deviceScaleFactor: 1 }, { width: 965.33, height: 724 }, { width: 1280, height: 711.11 }],
  ['a phone upright', phone(390, 844), { width: 390, height: 292.5 }, { width: 390, height: 216.67 }],
];
for (const [name, viewport, pc, square] of boxes) {
  test(`on ${name} the screen is 4:3, and Square pixels makes it 720:400 for the next visit too`, async () => {
    const { page, errors } = await openSite(viewport);
    const near = (got, want, what) => assert.ok(Math.abs(got.width - want.width) < 0.5 && Math.abs(got.height - want.height) < 0.5,
                                                `${what}: ${got.width} x ${got.height}, not ${want.width} x ${want.height}`);
    let l = await layout(page);
    checkLayout(l, viewport);
    near(l.screen, pc, '4:3');
    const button = await page.$('#square-pixels');
    assert.strictEqual(await button.evaluate((b) => b.getAttribute('aria-pressed')), 'false');
    if (!(await button.evaluate((b) => b.getClientRects().length))) await (await page.$('aria/Settings[role="button"]')).click();
    await (await page.$('aria/Square pixels[role="button"]')).click();
    assert.strictEqual(await button.evaluate((b) => b.getAttribute('aria-pressed')), 'true');
    l = await layout(page);
    checkLayout(l, viewport);
    near(l.screen, square, '720:400');
    await page.reload();
    await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
    near((await layout(page)).screen, square, '720:400 after a reload');
    // The page's pixels stay the exact 720 x 400 of the headless PNG.
    assert.deepStrictEqual(await page.$eval('#pixels', (c) => [c.width, c.height]), [720, 400]);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

// The layout shift the browser reports from the start to a scored row, as Lighthouse sums it
// (shifts right after a key or a tap do not count); with the choices a player may have kept too.
const shifts = [
  ['a desktop', { width: 1280, height: 800, deviceScaleFactor: 1 }, {}],
  ['a phone upright', phone(390, 844), {}],
  ['a desktop with square pixels and the keys kept', { width: 1280, height: 800, deviceScaleFactor: 1 },
   { 'kalbosh.squarePixels': '1', 'kalbosh.keyboard': 'shown' }],
  ['a phone with square pixels and no keys kept', phone(390, 844), { 'kalbosh.squarePixels': '1', 'kalbosh.keyboard': 'hidden' }],
];
for (const [name, viewport, kept] of shifts) {
  test(`no layout shift on ${name}`, async () => {
    const page = await newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e));
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument((kept) => {
      for (const [k, v] of Object.entries(kept)) localStorage.setItem(k, v);
      window.layoutShift = 0;
      window.shifted = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) {
          if (e.hadRecentInput) continue;
          window.layoutShift += e.value;
          window.shifted.push(...e.sources.map((s) => s.node && (s.node.id || s.node.nodeName)));
        }
      }).observe({ type: 'layout-shift', buffered: true });
    }, kept);
    await page.goto(`${env.site.url}?clock=${clock}`);
    await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
    await page.keyboard.press('Enter');
    await page.keyboard.type('crane');
    await page.keyboard.press('Enter');
    await waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\n${look}`));
    await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
    const shift = await page.evaluate(() => ({ total: window.layoutShift, nodes: window.shifted }));
    assert.strictEqual(shift.total, 0, `layout shift ${shift.total} of ${JSON.stringify(shift.nodes)}`);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}
