// The wheel on the picture, in notches: the machine's module scrolls an article three
// lines a notch and moves the menu's highlight by one.
import {Kind} from './events.js';
import {Queue} from './machine.js';

// A notch is 100 pixels of scrolling, three lines, or a page.
export function InstallWheel(canvas) {
  let wheelPixels = 0;
  canvas.addEventListener(
    'wheel',
    (event) => {
      event.preventDefault();
      const PerNotch = [100, 3, 1][event.deltaMode];
      wheelPixels += event.deltaY;
      const notches = Math.trunc(wheelPixels / PerNotch);
      wheelPixels -= notches * PerNotch;
      if (notches !== 0) Queue(Kind.Wheel, Math.max(-127, Math.min(127, notches)) + 128);
    },
    {passive: false},
  );
}
