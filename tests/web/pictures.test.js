// The pictures the picture tool builds under node for the site are the native build's, byte for byte.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { facts } = require('./support');

const repo = path.resolve(__dirname, '../..');
const web = process.env.KALBOSH_WEB_PICTURE_DIR || path.join(repo, 'build-web/share/kalbosh');
const native = process.env.KALBOSH_PICTURE_DIR || path.join(repo, 'build/share/kalbosh');

for (const name of facts.pictures)
  test(`the picture ${name} of the browser build`, () => {
    assert.ok(fs.readFileSync(path.join(web, name)).equals(fs.readFileSync(path.join(native, name))));
  });
