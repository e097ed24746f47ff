// The keyboard: each key the reader knows goes to the machine as its make code when
// pressed (typematic repeats too) and when released; a key still held when the page
// loses the focus is let go.
import {Kind, Shift} from './events.js';
import {HasEnded, Queue} from './machine.js';
import {ReleasePad} from './pad.js';
import {CursorBlock, MainBlock} from './scan_codes.js';

const held = new Set();

function ShiftOf(event, code) {
  if (event.altKey) return Shift.Alt;
  if (event.ctrlKey) return Shift.Ctrl;
  let shifted = event.shiftKey && !(code in CursorBlock);
  if (code.startsWith('Key') && event.getModifierState('CapsLock')) shifted = !shifted;
  return shifted ? Shift.Shift : Shift.None;
}

export function MakeCodeOf(code) {
  if (code in MainBlock) return MainBlock[code];
  if (code in CursorBlock) return CursorBlock[code];
  return undefined;
}

// The page keeps the browser's own shortcuts: function keys and anything with
// Ctrl, Alt or the Windows key still reach the reader but keep their effect. F1 is
// the reader's help, not the browser's.
function KeepsDefault(event) {
  if (event.code === 'F1' && !event.ctrlKey && !event.altKey && !event.metaKey) return false;
  return event.ctrlKey || event.altKey || event.metaKey || /^F\d+$/.test(event.code);
}

function ReleaseAll() {
  for (const make of held) Queue(Kind.Release, 0, 0, make);
  held.clear();
  ReleasePad();
}

export function InstallKeys() {
  const typing = document.getElementById('typing');
  // The search field's keys are its own.
  const finding = (event) => event.target instanceof Element && event.target.closest('#find');
  window.addEventListener('keydown', (event) => {
    if (event.target === typing || finding(event) || HasEnded()) return;
    const make = MakeCodeOf(event.code);
    // What the layout types beyond ASCII, for the search's prompt.
    const beyond = [...event.key].length === 1 && event.key.codePointAt(0) >= 0x80;
    if (beyond) {
      const text = event.key.codePointAt(0) | (make === undefined ? 0 : 1 << 23);
      Queue(Kind.PromptText, text >> 16, text >> 8, text);
    }
    if (make === undefined) return;
    if (!KeepsDefault(event)) event.preventDefault();
    held.add(make);
    Queue(Kind.Press, ShiftOf(event, event.code), 0, make);
  });
  window.addEventListener('keyup', (event) => {
    if (event.target === typing || finding(event) || HasEnded()) return;
    const make = MakeCodeOf(event.code);
    if (make === undefined) return;
    if (!KeepsDefault(event)) event.preventDefault();
    if (!held.delete(make)) return;
    Queue(Kind.Release, 0, 0, make);
  });
  window.addEventListener('blur', ReleaseAll);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) ReleaseAll();
  });
}
