// The canvas in headless Chromium against the PNG files kalbosh-headless writes: for the same
// keys and held clock the canvas holds the same pixels.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { clock, siteAndBrowser, runHeadless, runHeadlessWriting, decodePng, waitForPage } = require('./support');

const env = siteAndBrowser();

// The page's pixels as RGB, before the screen scales them.
function canvasNow(page) {
  return page.evaluate(() => {
    const d = document.getElementById('pixels').getContext('2d').getImageData(0, 0, 720, 400).data;
    let bytes = '';
    for (let i = 0; i < d.length; i += 4) bytes += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return { rgb: btoa(bytes) };
  });
}

function differences(got, want) {
  let count = 0, first = -1;
  for (let i = 0; i < want.length; i += 3) {
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
      if (first < 0) first = i / 3;
      ++count;
    }
  }
  return count ? `${count} pixels differ, the first at x ${first % 720}, y ${Math.floor(first / 720)}` : '';
}

// The PNGs kalbosh-headless writes over most of a second after `script`, one of each look.
function headlessLooks(script) {
  const { dir } = runHeadlessWriting((d) => script + [0, 100, 200, 300, 400, 500, 600, 700].map((w) => `wait 100\npng ${d}/${w}.png\n`).join(''));
  const looks = new Map();
  for (const name of fs.readdirSync(dir)) {
    const png = decodePng(path.join(dir, name));
    assert.deepStrictEqual([png.width, png.height], [720, 400]);
    looks.set(png.rgb.toString('base64'), png.rgb);
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return [...looks.values()];
}

// The page reached by the steps after the title, and how many looks it has (a blinking prompt two).
const states = [
  ['the title', [], 1],
  ['the questions and answers, in both blink phases', [[['F1'], 'key F1\nidle\nwait 500']], 2],
  ['a game with a scored row', [[['Enter'], 'key Enter'], [['c', 'r', 'a', 'n', 'e', 'Enter'], 'type crane\nkey Enter']], 1],
];

for (const [name, steps, lookCount] of states) {
  test(`the canvas shows ${name} with the pixels of the PNG`, async () => {
    const page = await env.browser.newPage();
    await page.goto(`${env.site.url}?clock=${clock}`);
    let script = `clock ${clock}\nidle\n`;
    for (const [keys, lines] of steps) {
      for (const k of keys) await page.keyboard.press(k);
      script += `${lines}\nidle\n`;
    }
    await waitForPage(page, runHeadless(script + 'screen\nattrs\npalette\n'));
    const looks = headlessLooks(script);
    assert.strictEqual(looks.length, lookCount);
    // Every frame the canvas holds is one of the PNGs, and each of them is shown in turn (both
    // blink phases). The canvas is read until it has shown them all: the phase the page's state
    // names is painted a moment after it changes, so a read beside the state can find the other.
    const matched = new Set();
    const deadline = Date.now() + 10000;
    for (;;) {
      const shown = Buffer.from((await canvasNow(page)).rgb, 'base64');
      const index = looks.findIndex((look) => look.equals(shown));
      assert.ok(index >= 0, `the canvas matches no PNG: ${differences(shown, looks[0])}`);
      matched.add(index);
      if (matched.size === lookCount) break;
      assert.ok(Date.now() < deadline, `the canvas showed ${matched.size} of the ${lookCount} looks`);
      await new Promise((r) => setTimeout(r, 20));
    }
    await page.close();
  });
}

// The screen shown: the page's pixels enlarged by a whole factor on each axis with hard edges, at
// or just above the size shown in device pixels, so that the browser's smoothing takes less than
// half of a step down and no edge blurs across more than a device pixel; in the PC monitor's 4:3
// (the pixels 1.35 times as high as wide) or with square pixels.
const views = [
  ['a desktop window', { width: 1280, height: 720, deviceScaleFactor: 1 }],
  ['a phone', { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  ['a tablet', { width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
  ['a small window', { width: 500, height: 400, deviceScaleFactor: 1 }],
];
for (const [name, viewport] of views) {
  for (const square of [false, true]) {
    test(`on ${name} the screen enlarges the page's pixels by whole steps, then smooths${square ? ', with square pixels' : ''}`, async () => {
      const context = await env.browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      await page.goto(`${env.site.url}?clock=${clock}`);
      if (square) await page.click('#square-pixels').catch(async () => {
        await page.click('#more');
        await page.click('#square-pixels');
      });
      await waitForPage(page, runHeadless(`clock ${clock}\nidle\nscreen\nattrs\npalette\n`));
      await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
      const view = await page.evaluate(() => {
        const screen = document.getElementById('screen');
        const shown = screen.getBoundingClientRect();
        const big = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
        const small = document.getElementById('pixels').getContext('2d').getImageData(0, 0, 720, 400).data;
        const across = screen.width / 720, down = screen.height / 400;
        let wrong = 0;
        for (let y = 0; y < screen.height; ++y)
          for (let x = 0; x < screen.width; ++x) {
            const a = (y * screen.width + x) * 4, b = (Math.floor(y / down) * 720 + Math.floor(x / across)) * 4;
            if (big[a] !== small[b] || big[a + 1] !== small[b + 1] || big[a + 2] !== small[b + 2]) ++wrong;
          }
        return { width: screen.width, height: screen.height, across, down, wrong, shownWidth: shown.width * devicePixelRatio,
                 shownHeight: shown.height * devicePixelRatio, aspect: shown.width / shown.height,
                 rendering: getComputedStyle(screen).imageRendering };
      });
      assert.ok(Number.isInteger(view.across) && Number.isInteger(view.down), `whole factors: ${view.width} x ${view.height}`);
      assert.ok(Math.abs(view.aspect - (square ? 720 / 400 : 4 / 3)) < 0.005, `shown at ${view.aspect}`);
      assert.strictEqual(view.wrong, 0, 'every pixel a copy of the page pixel it enlarges');
      for (const [drawn, factor, shown] of [[view.width, view.across, view.shownWidth], [view.height, view.down, view.shownHeight]])
        assert.ok(drawn >= shown - 0.5 && (factor === 1 || drawn < 2 * shown), `${drawn} pixels drawn for ${shown} shown`);
      assert.strictEqual(view.rendering, 'auto', 'the browser smooths the last step');
      await context.close();
    });
  }
}
