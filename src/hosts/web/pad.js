// The touch controls beside the picture: the game pad with Fire and Leave, and Back.
// On the pad held means held. The keyboard controller shows the last key, so the
// control pressed last is the one the program sees; when it is let go while another
// is still held, that one is pressed again.
import {Kind, Scroll, Shift} from './events.js';
import {Queue} from './machine.js';

const padHeld = []; // make codes, the one the program sees last
const padPointers = new Map(); // pointerId -> make code

function PadDown(make) {
  if (padHeld[padHeld.length - 1] === make) return;
  const at = padHeld.indexOf(make);
  if (at >= 0) padHeld.splice(at, 1);
  padHeld.push(make);
  Queue(Kind.Press, Shift.None, 0, make);
}

function PadUp(make) {
  const at = padHeld.indexOf(make);
  if (at < 0) return;
  const wasSeen = at === padHeld.length - 1;
  padHeld.splice(at, 1);
  if (!wasSeen) return;
  Queue(Kind.Release, 0, 0, make);
  if (padHeld.length > 0) Queue(Kind.Press, Shift.None, 0, padHeld[padHeld.length - 1]);
}

// Lets go of every control, as when play ends or the page loses the focus.
export function ReleasePad() {
  while (padHeld.length > 0) PadUp(padHeld[padHeld.length - 1]);
  padPointers.clear();
  for (const control of document.querySelectorAll('[data-make]')) control.classList.remove('held');
}

export function InstallPad() {
  for (const control of document.querySelectorAll('[data-make]')) {
    const make = Number(control.dataset.make);
    control.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      try {
        control.setPointerCapture(event.pointerId);
      } catch {
        // A pointer the browser no longer knows: the press counts all the same.
      }
      padPointers.set(event.pointerId, make);
      control.classList.add('held');
      PadDown(make);
    });
    const Up = (event) => {
      if (padPointers.get(event.pointerId) !== make) return;
      padPointers.delete(event.pointerId);
      if (![...padPointers.values()].includes(make)) {
        control.classList.remove('held');
        PadUp(make);
      }
    };
    control.addEventListener('pointerup', Up);
    control.addEventListener('pointercancel', Up);
    control.addEventListener('contextmenu', (event) => event.preventDefault());
  }
  InstallBack();
}

// Back acts when the finger that went down on it is lifted inside it, not on the
// click: a tap that comes while the browser still runs a flick on gives no click.
// The click stays for a key that presses the button.
function InstallBack() {
  const back = document.getElementById('back');
  let pressed = null;
  back.addEventListener('pointerdown', (event) => (pressed = event.pointerId));
  back.addEventListener('pointercancel', () => (pressed = null));
  back.addEventListener('pointerup', (event) => {
    if (event.pointerId !== pressed) return;
    pressed = null;
    const box = back.getBoundingClientRect();
    const inside =
      event.clientX >= box.left &&
      event.clientX <= box.right &&
      event.clientY >= box.top &&
      event.clientY <= box.bottom;
    if (inside) Queue(Kind.Scroll, Scroll.Back);
  });
  back.addEventListener('click', (event) => {
    if (event.detail === 0) Queue(Kind.Scroll, Scroll.Back);
  });
}
