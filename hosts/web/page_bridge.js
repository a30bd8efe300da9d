// The host calls: what the program (page_bridge.cpp) asks of its page, linked into the module
// with --js-library. Each one hands over to the page's Module.page (site/kalbosh-page.js); the
// pointers are read here, so the page sees numbers, strings and typed arrays only.

mergeInto(LibraryManager.library, {
  kalbosh_page_open: function (width, height, sampleRate) {
    Module.page.open({ width: width, height: height, sampleRate: sampleRate, memory: function () { return HEAPU8; } });
  },

  kalbosh_page_now: function () {
    return Module.page.now();
  },

  kalbosh_page_wait: function (untilMs, untilKey) {
    return Asyncify.handleAsync(function () {
      return Module.page.wait(untilMs, untilKey !== 0);
    });
  },

  kalbosh_page_key: function (notAfterMs, take, key, keySize, code, codeSize) {
    const k = Module.page.key(notAfterMs, take !== 0);
    if (!k) return 0;
    if (take) {
      stringToUTF8(k.key, key, keySize);
      stringToUTF8(k.code, code, codeSize);
    }
    return 1 | (k.shift ? 2 : 0) | (k.ctrl ? 4 : 0) | (k.alt ? 8 : 0);
  },

  kalbosh_page_frame: function (rgba, width, firstRow, endRow, page, pageBytes, palette, paletteSize, blinkVisible, ended,
                               machineTime) {
    const pixels = endRow > firstRow ? HEAPU8.subarray(rgba + firstRow * width * 4, rgba + endRow * width * 4) : null;
    Module.page.frame(pixels, width, firstRow, { page: page, pageBytes: pageBytes, palette: palette, paletteSize: paletteSize,
                                                  blinkVisible: blinkVisible !== 0, ended: ended !== 0, machineTime: machineTime });
  },

  kalbosh_page_sound: function (samples, count, startFrame, sounding) {
    if (count > 0) Module.page.sound.play(HEAP16.slice(samples >> 1, (samples >> 1) + count), startFrame, sounding !== 0);
    return Module.page.sound.frame();
  },

  kalbosh_page_end: function () {
    return Asyncify.handleAsync(function () {
      return Module.page.end();
    });
  },

  kalbosh_page_say: function (words, length) {
    Module.page.say(UTF8ToString(words, length));
  },

  kalbosh_page_setting: function (name) {
    const value = Module.page.setting(UTF8ToString(name));
    return typeof value === 'number' && value >= 0 ? value : -1;
  },

  kalbosh_page_record: function (what, text, length, answer, answerSize) {
    const given = Module.page.record(UTF8ToString(what), UTF8ToString(text, length));
    if (typeof given !== 'string') return -1;
    return stringToUTF8(given, answer, answerSize);
  },
});
