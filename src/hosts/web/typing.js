// The phone's own keyboard, through a text field that is never seen: each letter
// typed there reaches the program as the key that types it.
import {Kind, Shift} from './events.js';
import {MakeCodeOf} from './keys.js';
import {Queue} from './machine.js';

export function InstallTyping() {
  const typing = document.getElementById('typing');
  document.getElementById('keyboard').addEventListener('click', () => {
    typing.value = '';
    typing.focus();
  });
  typing.addEventListener('input', () => {
    for (const character of typing.value) {
      const code = character.codePointAt(0);
      if (code < 0x80) {
        Queue(Kind.Character, 0, 0, code);
      } else {
        Queue(Kind.PromptText, code >> 16, code >> 8, code);
      }
    }
    typing.value = '';
  });
  typing.addEventListener('keydown', (event) => {
    // Keys that type nothing (Enter, Backspace, the arrows of a hardware keyboard).
    const make = MakeCodeOf(event.code);
    if (make === undefined || event.key.length === 1) return;
    event.preventDefault();
    Queue(Kind.Press, Shift.None, 0, make);
    Queue(Kind.Release, 0, 0, make);
  });
}

// Play needs the pad, not the phone's keyboard, which would cover it.
export function LetGoOfTyping() {
  const typing = document.getElementById('typing');
  if (document.activeElement === typing) typing.blur();
}
