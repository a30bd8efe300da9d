// The on-screen PC keyboard: a button for each key the game reads (in index.html, so that their
// room is taken before the first paint), named as the headless runner names the key; Tab passes
// them by, the physical keys being there for it. A tap gives the keydown the physical key would
// give, at the tap's time, through the page's one key map. Where the system's own keyboard names no key (`Unidentified`), its text
// is read from the input events of a hidden field instead.
'use strict';

(function () {
  const page = window.Module.page;
  const keyboard = document.getElementById('keyboard');
  const typing = document.getElementById('typing');
  const screen = document.getElementById('screen');

  // The keydown of the physical key, unshifted.
  function keydownOf(name) {
    if (name.length === 1) return { key: name.toLowerCase(), code: `Key${name}` };
    if (name === 'Esc') return { key: 'Escape', code: 'Escape' };
    return { key: name, code: name };
  }
  function send(key, code, at) {
    page.enterKey({ key, code, shift: false, ctrl: false, alt: false }, at);
  }

  // The key goes at the touch, not at its end; the press keeps the focus where it was and brings
  // no mouse events, text selection or zoom. A click that no press began (a screen reader's) is
  // a key too.
  let pressed = null;
  keyboard.addEventListener('pointerdown', (e) => {
    const button = e.target.closest('button');
    if (!button) return;
    e.preventDefault();
    button.classList.add('down');
    pressed = button;
    const k = keydownOf(button.dataset.key);
    send(k.key, k.code, e.timeStamp);
  });
  for (const type of ['pointerup', 'pointercancel', 'pointerout']) {
    keyboard.addEventListener(type, (e) => {
      const button = e.target.closest && e.target.closest('button');
      if (button) button.classList.remove('down');
    });
  }
  keyboard.addEventListener('click', (e) => {
    const button = e.target.closest('button');
    if (!button) return;
    if (pressed === button) {
      pressed = null;
      return;
    }
    const k = keydownOf(button.dataset.key);
    send(k.key, k.code, e.timeStamp);
  });
  keyboard.addEventListener('contextmenu', (e) => e.preventDefault());

  // The system's keyboard: a tap on the screen while the on-screen keyboard is hidden brings it up.
  // Its text is what the hidden field gained or lost since the last input: each character gained
  // a key, each lost a Backspace; the field is emptied once no composition is under way.
  screen.addEventListener('click', (e) => {
    if (keyboard.hidden && e.pointerType !== 'mouse') typing.focus();
  });
  let before = '';
  function clear() {
    typing.value = '';
    before = '';
  }
  typing.addEventListener('input', (e) => {
    const now = typing.value;
    let same = 0;
    while (same < before.length && same < now.length && before[same] === now[same]) ++same;
    for (let i = before.length; i > same; --i) send('Backspace', 'Backspace', e.timeStamp);
    for (const ch of now.slice(same)) {
      if (ch === '\n') send('Enter', 'Enter', e.timeStamp);
      else send(ch, '', e.timeStamp);
    }
    if (e.isComposing) before = now;
    else clear();
  });
  typing.addEventListener('compositionend', () => setTimeout(clear, 0));
  typing.addEventListener('blur', clear);

  // Shown on touch screens (as the style sheet shows them before this runs), or after a first
  // touch, unless the player chose otherwise.
  const root = document.documentElement;
  const toggle = document.getElementById('keys');
  const coarse = window.matchMedia('(pointer: coarse)');
  let touched = false;
  let choice = page.stored('kalbosh.keyboard');  // 'shown', 'hidden', or none yet
  function show() {
    const shown = choice ? choice === 'shown' : coarse.matches || touched;
    keyboard.hidden = !shown;
    toggle.setAttribute('aria-pressed', String(shown));
  }
  window.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch' && !touched) {
      touched = true;
      show();
    }
  }, true);
  coarse.addEventListener('change', show);
  toggle.addEventListener('click', (e) => {
    choice = keyboard.hidden ? 'shown' : 'hidden';
    page.store('kalbosh.keyboard', choice);
    show();
    if (e.detail) page.focusScreen();  // after a click keys go to the game
  });
  show();
  root.classList.add('keys-chosen');
  // The layouts a player may have kept are chosen (screen-view.js ran before): the screen shows.
  root.classList.add('ready');
})();
