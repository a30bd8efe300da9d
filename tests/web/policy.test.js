// The page's Content-Security-Policy, set in the page itself so that it holds on any static host:
// a whole game plays under it with no report (launchBrowser fails every test file on any), and
// what it forbids is refused and reported.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { clock, siteAndBrowser } = require('./support');

const env = siteAndBrowser();

async function waitToHearStart(page, words) {
  await page.waitForFunction((w) => [...document.querySelectorAll('#said p')].some((p) => p.textContent.startsWith(w)),
                             { polling: 50, timeout: 30000 }, words);
}

test('a whole game with its sound plays under the page\'s policy with no violation', async () => {
  const page = await env.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(`${env.site.url}?clock=${clock}`);
  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
  assert.match(policy, /default-src 'self'/);
  await page.click('#screen');  // the sound starts: the worklet loads
  await page.keyboard.press('Enter');
  await waitToHearStart(page, 'A new game');
  await page.waitForFunction(() => document.getElementById('mute').textContent === 'Sound: on', { polling: 50 });
  await page.keyboard.type('crane');
  await page.keyboard.press('Enter');
  await waitToHearStart(page, 'Row 1');
  await page.keyboard.type('shirt');  // the secret word of the first game at this clock
  await page.keyboard.press('Enter');
  await waitToHearStart(page, 'Winner!');
  await new Promise((r) => setTimeout(r, 1000));  // the winner's prompt, its flicker and tones
  await page.keyboard.press('KeyA');
  await page.waitForFunction(() => [...document.querySelectorAll('#said p')].filter((p) => p.textContent.startsWith('A new game')).length >= 2,
                             { polling: 50, timeout: 30000 });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.kalbosh.state().ended, { polling: 50 });
  await page.click('#again');
  await waitToHearStart(page, 'Kalbosh, the title screen');
  assert.strictEqual(await page.$eval('#mute', (b) => b.textContent), 'Sound: on', 'the worklet loaded');
  assert.deepStrictEqual(env.browser.policyViolations, []);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// The policy is in force: an inline script is refused, and the refusal is reported (so the watch
// that fails the tests on a report sees it).
test('an inline script is refused and reported', async () => {
  const page = await env.browser.newPage();
  await page.goto(`${env.site.url}?clock=${clock}`);
  const ran = await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true;';
    document.body.appendChild(script);
    return !!window.inlineRan;
  });
  assert.strictEqual(ran, false);
  const deadline = Date.now() + 5000;
  while (env.browser.policyViolations.length < 2 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  const reported = env.browser.policyViolations.splice(0);  // expected here: taken out of the watch
  assert.ok(reported.some((r) => /Content-Security-Policy violation: script-src-elem blocked inline/.test(r)), reported.join('\n'));
  assert.ok(reported.some((r) => /inline script violates/.test(r)), reported.join('\n'));
  await page.close();
});
