// The player's record on the site: counted as the native programs count it (the headless runner's
// record file is the expected side, byte for byte), kept across a reload, said not kept where
// storage is refused; the exact result to share of a known game; a challenge link's first word;
// and the on-screen keys' marks after each scored row.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { siteAndBrowser, launchBrowser, runHeadless, runHeadlessWriting, waitForPage } = require('./support');

const env = siteAndBrowser();
const clock = '12:00:00.50';
const otherClock = '07:31:12.09';
const guesses = ['crane', 'pious', 'glyph', 'tempo', 'bawdy', 'fizzy'];
const look = 'screen\nattrs\n';
const playTo = (rows) => `idle\nkey Enter\nidle\n${guesses.slice(0, rows).map((g) => `type ${g}\nkey Enter\nidle\n`).join('')}`;

// What the native runner counts for the whole game at the held clock: the record file, the share
// and the code of the game (told while it is the game started last: a lost game's page is
// followed by a new game at once).
function expectedGame(at) {
  const run = runHeadlessWriting((dir) => `record ${path.join(dir, 'record')}\nclock ${at}\n${playTo(1)}share\n${playTo(6).split('\n').slice(6).join('\n')}share\n`);
  try {
    const text = fs.readFileSync(path.join(run.dir, 'record'), 'utf8');
    const [first, last] = run.stdout.split('share\n').slice(1);
    const code = /^code (\S+)$/m.exec(first)[1];
    return { text, share: last.slice(0, last.indexOf('code ')), code, rows: [...text.matchAll(/^last-row (\S+)$/gm)].map((m) => m[1]) };
  } finally {
    fs.rmSync(run.dir, { recursive: true, force: true });
  }
}

async function openPage(query, before) {
  const context = await env.browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  // The site's storage as a first visit finds it.
  await page.goto(`${env.site.url}sw.js`);
  await page.evaluate(() => localStorage.clear());
  if (before) await page.evaluateOnNewDocument(before);
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(`${env.site.url}?${query}`);
  return { context, page, errors };
}

async function typeRow(page, word) {
  await page.keyboard.type(word);
  await page.keyboard.press('Enter');
}

test('a game is counted as the native programs count it, kept across a reload, with the keys marked after each row and the result to share', async () => {
  const expected = expectedGame(clock);
  // The share goes to the clipboard where there is no share sheet: caught here to read it back.
  const { context, page, errors } = await openPage(`clock=${clock}`, () => {
    delete Navigator.prototype.share;
    window.copied = [];
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: (t) => { window.copied.push(t); return Promise.resolve(); } } });
  });
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
  await page.keyboard.press('Enter');
  const best = new Map();
  for (let row = 1; row <= 6; ++row) {
    await typeRow(page, guesses[row - 1]);
    await waitForPage(page, runHeadless(`clock ${clock}\n${playTo(row)}${look}`));
    // The board's marks of this row, as the native runner's record file keeps them.
    const rank = { W: 1, O: 2, G: 3 };
    [...guesses[row - 1].toUpperCase()].forEach((letter, i) => {
      const mark = expected.rows[row - 1][i];
      if (!best.has(letter) || rank[mark] > rank[best.get(letter)]) best.set(letter, mark);
    });
    // A lost game's page is followed by a new game at once: its keys are plain again.
    if (row === 6) best.clear();
    const keys = await page.$$eval('#keyboard button[data-key]', (buttons) => buttons.filter((b) => b.dataset.key.length === 1)
      .map((b) => [b.dataset.key, b.dataset.mark || '', b.getAttribute('aria-describedby')]));
    for (const [letter, mark, describedBy] of keys) {
      assert.strictEqual(mark, best.get(letter) || '', `row ${row}: the key ${letter}'s mark`);
      const said = describedBy ? await page.$eval(`#${describedBy}`, (e) => e.textContent) : '';
      assert.strictEqual(said, { G: 'right place', O: 'wrong place', W: 'not in word' }[mark] || '', `row ${row}: the key ${letter}'s description`);
    }
    if (row === 1) {
      // Counted as lost from its first scored row: a tab closed now leaves a loss.
      const kept = await page.evaluate(() => localStorage.getItem('kalbosh.record'));
      assert.match(kept, /^played 1$/m);
      assert.match(kept, /^current-streak 0$/m);
    }
  }
  await page.waitForSelector('#share:not([hidden])');
  assert.strictEqual(await page.evaluate(() => localStorage.getItem('kalbosh.record')), expected.text, 'the record entry');
  await page.click('#share');
  await page.waitForSelector('#shared:not([hidden])');
  assert.deepStrictEqual(await page.evaluate(() => window.copied),
                         [`${expected.share}\n${env.site.url}?challenge=${expected.code}`], 'the result to share');
  assert.match(await page.$eval('#shared', (e) => e.textContent), /copied/);

  await page.reload();
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
  // The kept last game is still there to share.
  await page.click('#share');
  await page.waitForSelector('#shared:not([hidden])');
  assert.deepStrictEqual(await page.evaluate(() => window.copied), [`${expected.share}\n${env.site.url}?challenge=${expected.code}`],
                         'the result to share after a reload');
  await page.click('#record');
  assert.ok(await page.$eval('#record-dialog', (d) => d.open && d.contains(document.activeElement)), 'the focus is in the dialog');
  const figures = await page.$$eval('#record-figures div', (items) => items.map((i) => i.textContent));
  const played = Number(/^played (\d+)$/m.exec(expected.text)[1]);
  const won = Number(/^won (\d+)$/m.exec(expected.text)[1]);
  assert.deepStrictEqual(figures, [`${played}Played`, `${Math.round((100 * won) / played)}%Won`,
                                   `${/^current-streak (\d+)$/m.exec(expected.text)[1]}Current streak`,
                                   `${/^best-streak (\d+)$/m.exec(expected.text)[1]}Best streak`]);
  const byGuess = /^wins-by-guess (.*)$/m.exec(expected.text)[1].split(' ');
  assert.deepStrictEqual(await page.$$eval('#record-bars li .bar', (bars) => bars.map((b) => b.textContent)), byGuess);
  // Its keys stay its own: Esc closes it and the game is where it was, the focus back on the button.
  await page.keyboard.type('q');
  await page.keyboard.press('Escape');
  assert.strictEqual(await page.$eval('#record-dialog', (d) => d.open), false);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'record');
  await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
  await page.click('#record');
  await page.click('#record-close');
  assert.strictEqual(await page.$eval('#record-dialog', (d) => d.open), false);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

for (const [name, refuse] of [
  ['site data refused', () => Object.defineProperty(window, 'localStorage', {
    get() { throw new DOMException('refused', 'SecurityError'); },
  })],
  // Site data kept, but no room for the record.
  ['the storage full', () => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (name, value) {
      if (name === 'kalbosh.record') throw new DOMException('full', 'QuotaExceededError');
      return setItem.call(this, name, value);
    };
  }],
]) {
  test(`with ${name} the game plays and the page says the record is not kept`, async () => {
    const { context, page, errors } = await openPage(`clock=${clock}`, refuse);
    await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
    await page.keyboard.press('Enter');
    await typeRow(page, guesses[0]);
    await waitForPage(page, runHeadless(`clock ${clock}\n${playTo(1)}${look}`));
    assert.match(await page.$eval('#record-state', (e) => (e.hidden ? '' : e.textContent)), /record is not kept/);
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}

test('a challenge link plays its sitting\'s first secret word; a foreign code gets one line and an ordinary game', async () => {
  const expected = expectedGame(clock);
  // At another time of day the link's first game is the shared one: the loss shows its word.
  const { context, page, errors } = await openPage(`clock=${otherClock}&challenge=${expected.code}`);
  await waitForPage(page, runHeadless(`clock ${otherClock}\nidle\n${look}`));
  await page.keyboard.press('Enter');
  for (const g of guesses.slice(0, 5)) await typeRow(page, g);
  assert.notDeepStrictEqual(runHeadless(`clock ${otherClock}\n${playTo(5)}${look}`).attrs,
                            runHeadless(`clock ${clock}\n${playTo(5)}${look}`).attrs, 'the two times choose other words');
  await waitForPage(page, runHeadless(`clock ${clock}\n${playTo(5)}${look}`));
  assert.match(await page.evaluate(() => localStorage.getItem('kalbosh.record')), /^challenges 1$/m);
  assert.deepStrictEqual(errors, []);
  await context.close();

  // The line names the address's code as it is, control and direction characters shown as
  // such, none turning the line around; a long one cut short.
  const wrongCheck = expected.code.slice(0, 6) + (expected.code[6] === 'B' ? 'C' : 'B');
  for (const [code, shown] of [['HELLO', 'HELLO'], [wrongCheck, wrongCheck], [`${expected.code}%00`, `${expected.code}\uFFFD`],
                               ['%E2%80%AEevil%0A', '\uFFFDevil\uFFFD'], ['Q'.repeat(3000), `${'Q'.repeat(20)}…`]]) {
    const foreign = await openPage(`clock=${clock}&challenge=${code}`);
    await waitForPage(foreign.page, runHeadless(`clock ${clock}\nidle\n${look}`));
    assert.strictEqual(await foreign.page.$eval('#record-state', (e) => (e.hidden ? '' : e.textContent)),
                       `"${shown}" is not a Kalbosh challenge code: this is an ordinary game.`);
    await foreign.page.keyboard.press('Enter');
    await typeRow(foreign.page, guesses[0]);
    await waitForPage(foreign.page, runHeadless(`clock ${clock}\n${playTo(1)}${look}`));
    assert.deepStrictEqual(foreign.errors, []);
    await foreign.context.close();
  }
});

// The secret word of the game at `at`, from what the native runner tells at its loss.
function secretWord(at) {
  const run = runHeadlessWriting(() => `clock ${at}\n${playTo(6)}narration\n`);
  fs.rmSync(run.dir, { recursive: true, force: true });
  return /The word was ([A-Z]{5})\./.exec(run.stdout)[1].toLowerCase();
}

test('games played at once in two tabs both count', async () => {
  const { code } = expectedGame(clock);
  const word = secretWord(clock);
  // The native side counts the two games one after the other, in the order they end.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kalbosh-record-'));
  let want;
  try {
    const file = path.join(dir, 'record');
    for (const rows of [`${playTo(1)}type ${word}\nkey Enter\nidle\n`, playTo(6)]) {
      const run = runHeadlessWriting(() => `record ${file}\nchallenge ${code}\nclock ${otherClock}\n${rows}`);
      fs.rmSync(run.dir, { recursive: true, force: true });
    }
    want = fs.readFileSync(file, 'utf8');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.match(want, /^played 2$/m);

  const { context, page: first, errors } = await openPage(`clock=${otherClock}&challenge=${code}`);
  const other = await context.newPage();
  other.on('pageerror', (e) => errors.push(e));
  await other.setViewport({ width: 1280, height: 800 });
  await other.goto(`${env.site.url}?clock=${otherClock}&challenge=${code}`);
  const board = (rows) => runHeadless(`challenge ${code}\nclock ${otherClock}\n${rows}${look}`);
  // Each tab scores its first row (each counted lost for now), then one wins and the other loses.
  for (const page of [first, other]) {
    await page.bringToFront();
    await waitForPage(page, board('idle\n'));
    await page.keyboard.press('Enter');
    await typeRow(page, guesses[0]);
    await waitForPage(page, board(playTo(1)));
  }
  await first.bringToFront();
  await typeRow(first, word);
  await first.waitForFunction(() => /^won 1$/m.test(localStorage.getItem('kalbosh.record')), { polling: 50, timeout: 30000 });
  await other.bringToFront();
  for (const g of guesses.slice(1)) await typeRow(other, g);
  await waitForPage(other, board(`${playTo(6)}`));
  assert.strictEqual(await other.evaluate(() => localStorage.getItem('kalbosh.record')), want);
  // A tab's dialog shows the other tab's games too.
  await first.bringToFront();
  await first.click('#record');
  assert.strictEqual(await first.$eval('#record-figures div', (d) => d.textContent), '2Played');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// A page that is no secure context (plain HTTP under a host name) has no clipboard API: the
// result is copied all the same.
test('over plain HTTP under a host name the result to share is copied', async () => {
  const word = secretWord(clock);
  const run = runHeadlessWriting(() => `clock ${clock}\nidle\nkey Enter\nidle\ntype ${word}\nkey Enter\nidle\nshare\n`);
  fs.rmSync(run.dir, { recursive: true, force: true });
  const told = run.stdout.slice(run.stdout.lastIndexOf('share\n') + 'share\n'.length);
  const [share, code] = [told.slice(0, told.indexOf('code ')), /^code (\S+)$/m.exec(told)[1]];
  const host = 'kalbosh.test';  // resolved to 127.0.0.1 by this browser only
  const browser = await launchBrowser([`--host-resolver-rules=MAP ${host} 127.0.0.1`]);
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e));
    await page.setViewport({ width: 1280, height: 800 });
    const url = `http://${host}:${env.site.port}/`;
    await page.goto(`${url}?clock=${clock}`);
    assert.strictEqual(await page.evaluate(() => window.isSecureContext || !!navigator.clipboard), false);
    // What a copy takes: the selection as the copy event finds it.
    await page.evaluate(() => document.addEventListener('copy', () => { window.copied = String(document.getSelection()); }));
    await waitForPage(page, runHeadless(`clock ${clock}\nidle\n${look}`));
    await page.keyboard.press('Enter');
    await typeRow(page, word);
    await page.waitForSelector('#share:not([hidden])');
    await page.click('#share');
    await page.waitForSelector('#shared:not([hidden])');
    assert.match(await page.$eval('#shared', (e) => e.textContent), /copied/);
    assert.strictEqual(await page.evaluate(() => window.copied), `${share}\n${url}?challenge=${code}`);
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});
