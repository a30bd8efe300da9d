// Assembles the site from the page's sources and the build's program and icons: scripts, style
// sheet and manifest minified; every file but the page (index.html) and the service worker named
// by the hash of its contents (name.HASH.ext) and every mention of it rewritten, so that a page
// only ever asks for files of its own build and any cache may keep them for ever; and the worker
// written from its template with each file's SHA-256 and a version made from them all.
//   node assemble_site.js SOURCES BUILT OUT TOOLS
// SOURCES: hosts/web/site; BUILT: the program (kalbosh.js, kalbosh.wasm) and the icons; OUT: the
// site, written afresh; TOOLS: the folder whose node_modules holds the minifier.
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const [sources, built, out, tools] = process.argv.slice(2);
if (!tools) {
  console.error('usage: node assemble_site.js SOURCES BUILT OUT TOOLS');
  process.exit(2);
}
const esbuild = require(require.resolve('esbuild', { paths: [tools] }));

const fixed = new Set(['index.html', 'sw.js']);  // the names a visitor's browser knows
const text = new Set(['.html', '.js', '.css', '.webmanifest']);
const files = new Map();  // name -> contents (Buffer)
for (const name of fs.readdirSync(sources)) if (name !== 'sw.js.in') files.set(name, fs.readFileSync(path.join(sources, name)));
for (const name of ['kalbosh.js', 'kalbosh.wasm', 'favicon.png', 'icon-192.png', 'icon-512.png'])
  files.set(name, fs.readFileSync(path.join(built, name)));

function minified(name, bytes) {
  const ext = path.extname(name);
  if (ext === '.js' || ext === '.css')
    return Buffer.from(esbuild.transformSync(bytes.toString('utf8'), { loader: ext.slice(1), minify: true, legalComments: 'none', target: 'es2020' }).code);
  if (ext === '.webmanifest') return Buffer.from(JSON.stringify(JSON.parse(bytes.toString('utf8'))));
  if (ext === '.html') return Buffer.from(bytes.toString('utf8').replace(/<!--[\s\S]*?-->\n?/g, ''));
  return bytes;
}
for (const [name, bytes] of files) files.set(name, minified(name, bytes));

// A mention is the name between quotes, or as an attribute's value or a url().
const mention = (name) => new RegExp(`(?<=["'\`(])${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}(?=["'\`)])`, 'g');
const mentions = (bytes, name) => mention(name).test(bytes.toString('utf8'));

// Each file is named once the files it mentions are: those first.
const renamed = new Map();  // name -> name with hash
const order = [];
const pending = new Set(files.keys());
while (pending.size) {
  const ready = [...pending].filter((name) => !text.has(path.extname(name)) ||
    [...pending].every((other) => other === name || !mentions(files.get(name), other)));
  if (!ready.length) throw new Error(`files that mention each other: ${[...pending].join(', ')}`);
  for (const name of ready) {
    pending.delete(name);
    let bytes = files.get(name);
    if (text.has(path.extname(name))) {
      let s = bytes.toString('utf8');
      for (const [from, to] of renamed) s = s.replace(mention(from), to);
      bytes = Buffer.from(s);
      files.set(name, bytes);
    }
    const ext = path.extname(name);
    const hash = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);
    renamed.set(name, fixed.has(name) ? name : `${path.basename(name, ext)}.${hash}${ext}`);
    order.push(name);
  }
}

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });
const sums = [];
for (const name of order) {
  fs.writeFileSync(path.join(out, renamed.get(name)), files.get(name));
  sums.push([renamed.get(name), crypto.createHash('sha256').update(files.get(name)).digest('base64')]);
}
sums.sort((a, b) => (a[0] < b[0] ? -1 : 1));
const version = crypto.createHash('sha256').update(sums.map((s) => s.join(' ')).join('\n')).digest('hex').slice(0, 16);
const worker = fs.readFileSync(path.join(sources, 'sw.js.in'), 'utf8')
  .replace('@KALBOSH_SITE_VERSION@', version)
  .replace('@KALBOSH_SITE_CACHED@', sums.map(([name, sum]) => `  ['${name}', '${sum}'],\n`).join(''));
fs.writeFileSync(path.join(out, 'sw.js'), minified('sw.js', Buffer.from(worker)));
