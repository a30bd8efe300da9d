// What the browser tests share: the site served on a free port, headless Chromium, the native
// kalbosh-headless for the expected side, and the page state in the headless runner's words.
'use strict';

const { spawnSync, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const repo = path.resolve(__dirname, '../..');
const siteDir = process.env.KALBOSH_SITE_DIR || path.join(repo, 'build-web/site');
const headlessBin = process.env.KALBOSH_HEADLESS_BIN || path.join(repo, 'build/hosts/headless/kalbosh-headless');
const factsBin = process.env.KALBOSH_WEB_TEST_FACTS || path.join(repo, 'build/tests/web_test_facts');
const pictureDir = process.env.KALBOSH_PICTURE_DIR || path.join(repo, 'build/share/kalbosh');
const hooksDir = path.join(__dirname, 'hooks');
const hooksSource = fs.readFileSync(path.join(hooksDir, 'kalbosh-test-hooks.js'), 'utf8');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
                '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves the site as any static server would; resolves to its address, the paths asked for, and
// a set of paths to refuse (as a server that blocks them would). `replaced` maps a file's name
// ('sw.js') to the text served instead of it, and may change while the site is served.
// `compress`: gzip where the browser takes it, as most static hosts do (for the bench).
// `caching`: a year's max-age for every file but the page, which has no-cache (a common setup).
// `from()`: the folder served, asked at each request (another build may take its place).
function serveSite(replaced = new Map(), { compress = false, caching = false, from = () => siteDir } = {}) {
  const asked = [], refused = new Set();
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    asked.push(name);
    if (replaced.has(name.slice(1))) {
      res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
      res.end(replaced.get(name.slice(1)));
      return;
    }
    // The tests' own files beside the site, at a path of their own: the site holds none of them.
    const [dir, rest] = name.startsWith('/test-hooks/') ? [hooksDir, name.slice('/test-hooks'.length)] : [from(), name];
    const file = path.join(dir, rest === '/' ? 'index.html' : rest);
    if (refused.has(name) || !file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
    if (caching) headers['Cache-Control'] = path.extname(file) === '.html' ? 'no-cache' : 'public, max-age=31536000';
    if (compress && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding' });
      res.end(zlib.gzipSync(fs.readFileSync(file)));
      return;
    }
    res.writeHead(200, headers);
    fs.createReadStream(file).pipe(res);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  // close() ends the connections still open too: after it the site is gone, as with no network.
  const close = () => {
    server.close();
    for (const socket of sockets) socket.destroy();
  };
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ url: `http://127.0.0.1:${server.address().port}/`, port: server.address().port, asked, refused,
                                                   close }));
  });
}

function findChromium() {
  if (process.env.KALBOSH_CHROMIUM) return process.env.KALBOSH_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH and KALBOSH_CHROMIUM not set (scripts/install-deps.sh installs it)');
}

// `extraArgs`: more of Chromium's switches.
async function launchBrowser(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kalbosh-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
                `--user-data-dir=${profile}`, ...extraArgs];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, ignoreDefaultArgs: ['--headless=new'] });
  // Every page of the browser, in any of its contexts, is watched for reports of the page's
  // Content-Security-Policy; closing the browser fails on any.
  const violations = [];
  const watched = (make) => async (...a) => {
    const page = await make(...a);
    await watchPolicy(page, violations);
    return page;
  };
  browser.newPage = watched(browser.newPage.bind(browser));
  const createContext = browser.createBrowserContext.bind(browser);
  browser.createBrowserContext = async (...a) => {
    const context = await createContext(...a);
    context.newPage = watched(context.newPage.bind(context));
    return context;
  };
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
    if (violations.length) throw new Error(`Content-Security-Policy violations:\n${violations.join('\n')}`);
  };
  browser.policyViolations = violations;
  return browser;
}

// The page's reports of its Content-Security-Policy, as events in the page and as the browser's
// console lines, go to `violations`.
async function watchPolicy(page, violations) {
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      console.error(`Content-Security-Policy violation: ${e.violatedDirective} blocked ${e.blockedURI || 'inline'} (${e.sourceFile}:${e.lineNumber})`);
    });
  });
  page.on('console', (m) => {
    if (/Content.Security.Policy/i.test(m.text())) violations.push(`${page.url()}: ${m.text()}`);
  });
}

// Opens `url` in `page` with the tests' hooks (hooks/kalbosh-test-hooks.js) put in before the
// page's own scripts.
async function openForTests(page, url, options) {
  await page.evaluateOnNewDocument(hooksSource);
  return page.goto(url, options);
}

// The name the site gives a file of its sources: name.HASH.ext, the hash of its contents.
function shippedName(name) {
  const ext = path.extname(name), base = path.basename(name, ext);
  const found = fs.readdirSync(siteDir).filter((f) => new RegExp(`^${base}\\.[0-9a-f]{12}\\${ext}$`).test(f));
  if (found.length !== 1) throw new Error(`the site holds ${found.length} files named for ${name}`);
  return found[0];
}

// Runs a headless script natively; returns the blocks it printed: {screen, attrs, palette}.
function runHeadless(script) {
  const run = spawnSync(headlessBin, ['-'], { cwd: pictureDir, input: script, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`kalbosh-headless failed (${run.status}): ${run.stderr}`);
  const lines = run.stdout.split('\n');
  const out = {};
  for (let i = 0; i < lines.length; ++i) {
    if (lines[i] === 'screen') out.screen = lines.slice(i + 1, i + 26);
    else if (lines[i] === 'attrs') out.attrs = lines.slice(i + 1, i + 26);
    else if (lines[i].startsWith('palette ')) out.palette = lines[i].split(' ').slice(1).map(Number);
    else if (lines[i] === 'ended') out.ended = true;
  }
  return out;
}

// Runs a headless script that writes files (its FILE arguments name them in a fresh folder);
// returns {dir, stdout}. `options` go before the script (--contrast-colours, say).
function runHeadlessWriting(makeScript, options = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kalbosh-expected-'));
  const run = spawnSync(headlessBin, [...options, '-'], { cwd: pictureDir, input: makeScript(dir), encoding: 'utf8' });
  if (run.status !== 0) {
    fs.rmSync(dir, { recursive: true, force: true });
    throw new Error(`kalbosh-headless failed (${run.status}): ${run.stderr}`);
  }
  return { dir, stdout: run.stdout };
}

// A PNG file as {width, height, rgb}, read by the tests' one PNG decoder (tests/support/png_decode.py).
function decodePng(file) {
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kalbosh-png-')), 'pixels');
  try {
    const run = spawnSync('python3', [path.join(repo, 'tests/support/png_decode.py'), file, out], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`png_decode.py ${file}: ${run.stderr}`);
    const bytes = fs.readFileSync(out);
    const header = bytes.indexOf(10);
    const [width, height] = bytes.toString('latin1', 0, header).split(' ').map(Number);
    return { width, height, rgb: bytes.subarray(header + 1) };
  } finally {
    fs.rmSync(path.dirname(out), { recursive: true, force: true });
  }
}

// The samples of a 16-bit mono WAV file.
function readWav(bytes) {
  for (let at = 12; at + 8 <= bytes.length;) {
    const name = bytes.toString('latin1', at, at + 4), length = bytes.readUInt32LE(at + 4);
    if (name === 'data') {
      const samples = new Int16Array(length / 2);
      for (let i = 0; i < samples.length; ++i) samples[i] = bytes.readInt16LE(at + 8 + 2 * i);
      return samples;
    }
    at += 8 + length + (length & 1);
  }
  throw new Error('a WAV file without data');
}

// What the build says: the screen's glyphs as kalbosh-headless spells them, and the names of
// the pictures it makes.
const facts = JSON.parse(execFileSync(factsBin, { encoding: 'utf8' }));
const glyphs = facts.glyphs;

// The time of day every test holds, on both sides (the headless `clock`, the page's ?clock=).
const clock = '12:00:00.50';

// A page state from window.kalbosh.state() in the form kalbosh-headless prints.
function asHeadless(state, glyphs) {
  const screen = [], attrs = [];
  for (let r = 0; r < 25; ++r) {
    let text = '', hex = '';
    for (let c = 0; c < 80; ++c) {
      text += glyphs[state.page[(r * 80 + c) * 2]];
      hex += state.page[(r * 80 + c) * 2 + 1].toString(16).toUpperCase().padStart(2, '0');
    }
    screen.push(text);
    attrs.push(hex);
  }
  return { screen, attrs, palette: state.palette };
}

// Waits until the page shows what kalbosh-headless printed; on a timeout reports the last
// difference. Without `palette` in `expected` the palette is not compared (a flickering prompt).
// The page's state is compared here, not in the page, whose policy allows no code made from text.
async function waitForPage(page, expected, timeout = 30000) {
  const withPalette = expected.palette !== undefined;
  const want = JSON.stringify({ screen: expected.screen, attrs: expected.attrs, palette: withPalette ? expected.palette : null });
  const deadline = Date.now() + timeout;
  let got = null;
  for (;;) {
    const state = await page.evaluate(() => window.kalbosh && window.kalbosh.state());
    if (state) {
      got = asHeadless(state, glyphs);
      if (JSON.stringify({ ...got, palette: withPalette ? got.palette : null }) === want) return;
    }
    if (Date.now() > deadline) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  const diff = [];
  if (!got) throw new Error('the page never showed a frame');
  for (let r = 0; r < 25; ++r) {
    if (got.screen[r] !== expected.screen[r]) diff.push(`screen ${r + 1}: got  ${got.screen[r]}\n           want ${expected.screen[r]}`);
    if (got.attrs[r] !== expected.attrs[r]) diff.push(`attrs ${r + 1}: got  ${got.attrs[r]}\n          want ${expected.attrs[r]}`);
  }
  if (withPalette && JSON.stringify(got.palette) !== JSON.stringify(expected.palette)) diff.push(`palette: got ${got.palette} want ${expected.palette}`);
  throw new Error(`the page never showed the expected state:\n${diff.join('\n')}`);
}

// The site served and one browser started for the tests of a file, and both ended after them.
function siteAndBrowser(browserArgs = []) {
  const { before, after } = require('node:test');
  const env = {};
  before(async () => {
    env.site = await serveSite();
    env.browser = await launchBrowser(browserArgs);
  });
  after(async () => {
    await env.browser?.close();
    env.site?.close();
  });
  return env;
}

module.exports = { clock, facts, siteDir, shippedName, siteAndBrowser, serveSite, launchBrowser, openForTests, runHeadless, runHeadlessWriting, decodePng, readWav, waitForPage };
