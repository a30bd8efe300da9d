// The player's record on the page: the record text the program hands over (web_record.h), kept
// in the page's storage as one entry, the "Record" dialog with the figures and the wins by
// guess, "Share" after a finished game (its result and a link with its challenge code), a
// challenge link's code for the program, and the marks on the on-screen keys.
'use strict';

(function () {
  const page = window.Module.page;
  const key = 'kalbosh.record';
  const recordButton = document.getElementById('record');
  const shareButton = document.getElementById('share');
  const dialog = document.getElementById('record-dialog');
  const figures = document.getElementById('record-figures');
  const bars = document.getElementById('record-bars');
  const recordNote = document.getElementById('record-note');
  const pageNote = document.getElementById('record-state');
  const shared = document.getElementById('shared');
  const keyboard = document.getElementById('keyboard');
  const params = new URLSearchParams(location.search);

  // Whether the browser keeps what the page stores: false where it refuses storage.
  const keeps = page.storageKept();
  let text = page.stored(key) || '';
  let kept = keeps;
  let untouched = false;  // the entry there is not ours to write over
  let refusalSaid = false;
  function showState(line) {
    pageNote.textContent = pageNote.textContent ? `${pageNote.textContent} ${line}` : line;
    pageNote.hidden = false;
  }
  if (!keeps) showState('This browser keeps no site data: your record is not kept.');
  // A kept last game is shared from the start (the program tells its result soon after): shown
  // now, so that the bar moves only as the page starts, where the browser painted before this
  // ran (a layout shift of about 0.001), never once the game is up.
  if (/^last-game /m.test(text)) shareButton.hidden = false;

  // The record text's figures (platform/record/record_text.h).
  function figuresOf(t) {
    const f = { played: 0, won: 0, current: 0, best: 0, byGuess: [0, 0, 0, 0, 0, 0] };
    for (const line of t.split('\n')) {
      const [name, ...values] = line.split(' ');
      const n = values.map(Number);
      if (name === 'played') f.played = n[0];
      else if (name === 'won') f.won = n[0];
      else if (name === 'current-streak') f.current = n[0];
      else if (name === 'best-streak') f.best = n[0];
      else if (name === 'wins-by-guess' && n.length === 6) f.byGuess = n;
    }
    return f;
  }

  // The entry as kept now: another tab may have counted a game into it since (the visit's own
  // where the browser did not keep the last one).
  function current() {
    if (kept && !untouched) {
      const now = page.browserStored(key);
      if (now !== null) text = now;
    }
    return text;
  }

  function showRecord() {
    const f = figuresOf(current());
    const percent = f.played ? Math.round((100 * f.won) / f.played) : 0;
    const items = [['Played', f.played], ['Won', `${percent}%`], ['Current streak', f.current], ['Best streak', f.best]];
    figures.replaceChildren(...items.map(([name, value]) => {
      const item = document.createElement('div');
      const dt = document.createElement('dt');
      const dd = document.createElement('dd');
      dt.textContent = name;
      dd.textContent = String(value);
      item.append(dd, dt);
      return item;
    }));
    const most = Math.max(1, ...f.byGuess);
    bars.replaceChildren(...f.byGuess.map((wins, i) => {
      const row = document.createElement('li');
      const label = document.createElement('span');
      const bar = document.createElement('span');
      label.className = 'guess';
      label.textContent = String(i + 1);
      bar.className = 'bar';
      bar.textContent = String(wins);
      // The bar's share of the row, as a class of tenths: the style sheet holds the widths.
      bar.classList.add(`w${Math.round((10 * wins) / most)}`);
      row.setAttribute('aria-label', `guess ${i + 1}: ${wins} ${wins === 1 ? 'win' : 'wins'}`);
      row.append(label, bar);
      return row;
    }));
    recordNote.textContent = !keeps ? 'This browser keeps no site data: the record is not kept.'
      : untouched ? pageNote.textContent : !kept ? 'The record could not be kept.' : f.played ? '' : 'No games counted yet: a game counts once a row is scored.';
  }

  recordButton.addEventListener('click', () => {
    showRecord();
    dialog.showModal();
  });
  dialog.addEventListener('close', () => recordButton.focus({ preventScroll: true }));
  document.getElementById('record-close').addEventListener('click', () => dialog.close());

  // Share: the finished game's text (contrast squares with the contrast colours on) and a link
  // with its challenge code, by the system's share sheet or else the clipboard.
  let share = null;  // { pc, contrast, code }
  function say(line) {
    shared.textContent = line;
    shared.hidden = false;
    page.say(line);
  }
  function shareText() {
    const url = new URL(location.href);
    url.search = '';
    url.hash = '';
    url.searchParams.set('challenge', share.code);
    const squares = page.setting('comfort') & 2 ? share.contrast : share.pc;
    return `${squares}\n${url.href}`;
  }
  page.shareText = () => (share ? shareText() : null);
  // Where there is no clipboard to write to (a page that is no secure context: plain HTTP under a
  // host name) or it refuses, the text is copied as a selection is, from a field out of sight.
  function copyBySelection(t) {
    const field = document.createElement('textarea');
    field.value = t;
    field.readOnly = true;
    Object.assign(field.style, { position: 'fixed', top: '0', left: '0', width: '1px', height: '1px', opacity: '0' });
    const focused = document.activeElement;
    document.body.append(field);
    field.select();
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch {
      copied = false;
    }
    field.remove();
    if (focused && focused.focus) focused.focus({ preventScroll: true });
    return copied;
  }
  shareButton.addEventListener('click', () => {
    if (!share) return;
    const t = shareText();
    const done = (how) => say(how);
    const viaClipboard = () => {
      const api = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(t)
                                                                      : Promise.reject(new Error('no clipboard'));
      return api.catch(() => {
        if (!copyBySelection(t)) throw new Error('not copied');
      }).then(() => done('The result is copied: paste it for a friend.'));
    };
    const asked = navigator.share ? navigator.share({ text: t }).then(() => done('The result is shared.'), (e) => {
      if (e && e.name === 'AbortError') return undefined;
      return viaClipboard();
    }) : viaClipboard();
    asked.catch(() => done('This browser gave no way to share or copy the result.'));
  });

  // The on-screen keys' marks: each letter's best so far in this game.
  const rank = { W: 1, O: 2, G: 3 };
  const names = { W: 'not in word', O: 'wrong place', G: 'right place' };
  const best = new Map();
  // The mark goes in each key's description, its name staying the letter.
  for (const [mark, words] of Object.entries(names)) {
    const description = document.createElement('span');
    description.id = `mark-${mark}`;
    description.hidden = true;
    description.textContent = words;
    keyboard.after(description);
  }
  function markKeys() {
    for (const button of keyboard.querySelectorAll('button[data-key]')) {
      const letter = button.dataset.key;
      if (letter.length !== 1) continue;
      const mark = best.get(letter);
      if (mark) button.dataset.mark = mark;
      else delete button.dataset.mark;
      if (mark) button.setAttribute('aria-describedby', `mark-${mark}`);
      else button.removeAttribute('aria-describedby');
    }
  }
  page.keyMarks = () => Object.fromEntries(best);

  // The program's news (page_bridge.js: kalbosh_page_record).
  page.record = function (what, given) {
    switch (what) {
      case 'read':
        return current();
      case 'keep':
        text = given;
        kept = !untouched && page.store(key, given);
        // A browser that keeps site data may still refuse this (its storage full): said once.
        if (!kept && keeps && !untouched && !refusalSaid) {
          refusalSaid = true;
          showState('This browser did not keep your record (its storage may be full): the record is not kept.');
        }
        return null;
      case 'damaged':
      case 'later':
        // Left in its place for a later page that can read it: this visit keeps nothing over it.
        untouched = true;
        kept = false;
        if (!share) shareButton.hidden = true;
        showState(what === 'later' ? 'The record kept here is from a later version of Kalbosh: it is not changed.'
                                   : 'The record kept here could not be read: it is not changed.');
        return null;
      case 'started':
        // The last finished game stays to share: the next one follows it at once.
        best.clear();
        markKeys();
        return null;
      case 'row': {
        const [guess, marks] = given.split(' ');
        for (let i = 0; i < 5; ++i) {
          const letter = guess[i], mark = marks[i];
          if (!best.has(letter) || rank[mark] > rank[best.get(letter)]) best.set(letter, mark);
        }
        markKeys();
        return null;
      }
      case 'share':
        share = { pc: given, contrast: given, code: '' };
        return null;
      case 'share-contrast':
        share.contrast = given;
        return null;
      case 'shared-code':
        share.code = given;
        shareButton.hidden = false;
        shared.hidden = true;
        return null;
      case 'challenge':
        return params.get('challenge') || '';
      case 'foreign-code': {
        // The address's own code (the program's copy ends at a NUL), its control and direction
        // characters shown as such: none may turn the line around or hide part of the code.
        const code = [...(params.get('challenge') || given)];
        const shown = code.slice(0, 20).join('').replace(/[\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/gu, '\uFFFD');
        showState(`"${shown}${code.length > 20 ? '…' : ''}" is not a Kalbosh challenge code: this is an ordinary game.`);
        return null;
      }
      default:
        return null;
    }
  };
  markKeys();
})();
