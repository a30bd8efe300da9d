// The site where the browser gives it no sound: served over plain HTTP under a host name (not a
// secure context, so no AudioWorklet), without an AudioContext, with one that cannot be made, or
// with the worklet's file refused. The game plays silently and every key arrives; the sound
// button says so. And keys pressed after the program has ended are not kept.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { clock, siteAndBrowser, shippedName, openForTests, runHeadless, waitForPage } = require('./support');

const host = 'kalbosh.test';  // resolved to 127.0.0.1 by the browser only
const env = siteAndBrowser([`--host-resolver-rules=MAP ${host} 127.0.0.1`]);

const cases = [
  ['served over plain HTTP under a host name', { host }],
  ['a browser without AudioContext', { before: () => { delete window.AudioContext; delete window.webkitAudioContext; } }],
  ['an AudioContext that cannot be made',
   { before: () => { window.AudioContext = function () { throw new Error('no audio device'); }; } }],
  ['the worklet file refused', { refuse: () => `/${shippedName('kalbosh-speaker.js')}` }],
];

for (const [name, how] of cases) {
  test(`without sound (${name}) a scored row plays silently with every key`, async () => {
    // A context of its own: no service worker of another case holds the site's files.
    const context = await env.browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e));
    if (how.before) await page.evaluateOnNewDocument(how.before);
    if (how.refuse) env.site.refused.add(how.refuse());
    try {
      const url = how.host ? `http://${how.host}:${env.site.port}/` : env.site.url;
      await page.goto(`${url}?clock=${clock}`);
      if (how.host) assert.strictEqual(await page.evaluate(() => window.isSecureContext), false);
      let script = `clock ${clock}\nidle\n`;
      await waitForPage(page, runHeadless(script + 'screen\nattrs\npalette\n'));
      // The first key is the gesture that tries to start the sound.
      await page.keyboard.press('Enter');
      await page.keyboard.type('crane');
      await page.keyboard.press('Enter');
      script += 'key Enter\nidle\ntype crane\nkey Enter\nidle\n';
      await waitForPage(page, runHeadless(script + 'screen\nattrs\npalette\n'));
      await page.waitForFunction(() => document.getElementById('mute').textContent === 'Sound: unavailable',
                                 { polling: 50, timeout: 10000 });
      assert.strictEqual(await page.$eval('#mute', (b) => b.disabled), true);
      assert.deepStrictEqual(errors, []);
    } finally {
      env.site.refused.clear();
      await context.close();
    }
  });
}

test('keys pressed after the program has ended are not kept', async () => {
  const page = await env.browser.newPage();
  await openForTests(page, `${env.site.url}?clock=${clock}`);
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nscreen\nattrs\npalette\n`));
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.kalbosh.state().ended, { polling: 50 });
  for (let i = 0; i < 200; ++i) await page.keyboard.press(i % 2 ? 'KeyA' : 'F1');
  assert.strictEqual(await page.evaluate(() => window.kalbosh.keysWaiting()), 0);
  // A new run starts on the title, with none of them.
  await page.click('#again');
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nscreen\nattrs\npalette\n`));
  await new Promise((resolve) => setTimeout(resolve, 300));
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\nscreen\nattrs\npalette\n`));
  await page.close();
});
