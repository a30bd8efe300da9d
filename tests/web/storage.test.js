// The page where the browser refuses site data (cookies blocked, some embedded frames): reading
// localStorage throws. The game still plays with the defaults, and the choices hold for the visit.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { clock, siteAndBrowser, runHeadless, waitForPage } = require('./support');

const env = siteAndBrowser();
const look = 'screen\nattrs\npalette\n';

for (const [name, refuse] of [
  ['reading localStorage throws', () => Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('refused', 'SecurityError'); } })],
  ['every read and write throws', () => {
    for (const method of ['getItem', 'setItem', 'removeItem', 'clear'])
      Storage.prototype[method] = () => { throw new DOMException('refused', 'SecurityError'); };
  }],
]) {
  test(`with site data refused (${name}) the game plays and the choices hold for the visit`, async () => {
    const context = await env.browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e));
    await page.evaluateOnNewDocument(refuse);
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(`${env.site.url}?clock=${clock}`);
    await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
    const pressed = () => page.evaluate(() => ['mute', 'keys', 'square-pixels', 'reduce-flashing', 'contrast-colours']
      .map((id) => document.getElementById(id)).map((b) => b.getAttribute('aria-pressed') || b.textContent));
    assert.deepStrictEqual(await pressed(), ['Sound: on', 'false', 'false', 'true', 'false'], 'the defaults');
    for (const id of ['mute', 'keys', 'square-pixels', 'reduce-flashing', 'contrast-colours']) await page.click(`#${id}`);
    assert.deepStrictEqual(await pressed(), ['Sound: off', 'true', 'true', 'false', 'true'], 'the choices, for the visit');
    assert.strictEqual(await page.evaluate(() => window.Module.page.setting('comfort')), 2, 'the program is told');
    assert.ok(await page.evaluate(() => document.documentElement.classList.contains('square')));
    await page.keyboard.press('Enter');
    await page.keyboard.type('crane');
    await page.keyboard.press('Enter');
    await waitForPage(page, runHeadless(`clock ${clock}\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\nscreen\nattrs\n`));
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}
