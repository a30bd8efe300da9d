// Where the keys go, in headless Chromium against the native kalbosh-headless: Tab and Shift+Tab
// move between the screen and the controls at any time, visibly; the browser's zoom keys are the
// browser's; otherwise, while the screen has the focus
// every key is the game's; a control keeps its own keys; a click on the screen takes the focus
// back.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { clock, siteAndBrowser, runHeadless, waitForPage } = require('./support');

const env = siteAndBrowser();
const look = 'screen\nattrs\npalette\n';

async function openSite() {
  const context = await env.browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(`${env.site.url}?clock=${clock}`);
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
  return { page, errors, close: () => context.close() };
}

function focus(page) {
  return page.evaluate(() => {
    const e = document.activeElement;
    return { id: e.id || e.nodeName, ring: e.matches(':focus-visible') && getComputedStyle(e).outlineStyle !== 'none' };
  });
}

async function shiftTab(page) {
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
}

test('Tab on the title moves the focus and starts no game', async () => {
  const { page, errors, close } = await openSite();
  await page.keyboard.press('Tab');
  assert.deepStrictEqual(await focus(page), { id: 'mute', ring: true });
  await page.keyboard.press('Tab');
  assert.strictEqual((await focus(page)).id, 'record');
  await shiftTab(page);
  assert.deepStrictEqual(await focus(page), { id: 'mute', ring: true });
  // The title is still there, the game untouched; F1 now reaches it from the screen.
  await page.click('#screen');
  assert.strictEqual((await focus(page)).id, 'screen');
  await page.keyboard.press('F1');
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey F1\nidle\nwait 500\nidle\n${look}`));
  assert.deepStrictEqual(errors, []);
  await close();
});

test('Ctrl with +, - or 0 is left to the browser and starts no game', async () => {
  const { page, errors, close } = await openSite();
  await page.evaluate(() => {
    window.zoomKeysTaken = [];
    window.addEventListener('keydown', (e) => { if (e.ctrlKey && e.key !== 'Control' && e.defaultPrevented) window.zoomKeysTaken.push(e.key); });
  });
  for (const key of ['Minus', 'Equal', 'Digit0', 'NumpadAdd', 'NumpadSubtract']) {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
  }
  assert.deepStrictEqual(await page.evaluate(() => window.zoomKeysTaken), []);
  // The title is untouched: F1 gives its questions, as if no key had come before.
  await page.keyboard.press('F1');
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey F1\nidle\nwait 500\nidle\n${look}`));
  assert.deepStrictEqual(errors, []);
  await close();
});

test('during a game: Tab order, the controls keep Enter and Space, Esc and a click give the screen back', async () => {
  const { page, errors, close } = await openSite();
  let script = `clock ${clock}\nidle\n`;
  await page.keyboard.press('Enter');
  await page.keyboard.type('st');
  script += 'key Enter\nidle\ntype st\nidle\n';
  await waitForPage(page, runHeadless(script + look));

  // Back from nothing focused: the credit link below the screen, then the screen, visibly.
  await shiftTab(page);
  assert.deepStrictEqual(await focus(page), { id: 'A', ring: true });
  await shiftTab(page);
  assert.deepStrictEqual(await focus(page), { id: 'screen', ring: true });
  await page.keyboard.type('a');
  script += 'type a\nidle\n';
  await waitForPage(page, runHeadless(script + look));
  await page.keyboard.press('Tab');
  assert.deepStrictEqual(await focus(page), { id: 'A', ring: true });
  assert.strictEqual(await page.evaluate(() => document.activeElement.closest('#notes') !== null), true, 'Tab goes on to the credit link');
  await shiftTab(page);
  assert.strictEqual((await focus(page)).id, 'screen');
  await shiftTab(page);
  assert.strictEqual((await focus(page)).id, 'contrast-colours');

  // The control's own keys work it and reach no game; other keys neither.
  const pressed = () => page.$eval('#contrast-colours', (b) => b.getAttribute('aria-pressed'));
  await page.keyboard.press('Space');
  assert.strictEqual(await pressed(), 'true');
  await page.keyboard.press('Enter');
  assert.strictEqual(await pressed(), 'false');
  await page.keyboard.type('ir');
  assert.strictEqual((await focus(page)).id, 'contrast-colours');
  await page.keyboard.press('Escape');  // back to the screen, the program goes on
  assert.deepStrictEqual(await focus(page), { id: 'screen', ring: true });
  await waitForPage(page, runHeadless(script + look));
  assert.strictEqual(await page.evaluate(() => window.kalbosh.state().ended), false);

  // A click on a control gives the keys back to the game; a click on the screen takes the focus.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.click('#screen');
  assert.deepStrictEqual(await focus(page), { id: 'screen', ring: false });
  await page.keyboard.type('i');
  await page.click('#reduce-flashing');
  await page.click('#reduce-flashing');
  assert.strictEqual((await focus(page)).id, 'screen');
  await page.keyboard.type('r');
  await page.keyboard.press('Enter');
  script += 'type ir\nkey Enter\nidle\n';
  await waitForPage(page, runHeadless(script + look));
  assert.deepStrictEqual(errors, []);
  await close();
});

// A screen reader's click may leave the focus on an on-screen key: the physical keys still play.
test('with the focus on an on-screen key the keys go to the game', async () => {
  const { page, errors, close } = await openSite();
  await page.click('#keys');
  await page.$eval('#keyboard button[data-key="Q"]', (b) => b.focus());
  await page.keyboard.press('Enter');
  await page.keyboard.type('q');
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey Enter\nidle\ntype q\nidle\n${look}`));
  assert.deepStrictEqual(errors, []);
  await close();
});
