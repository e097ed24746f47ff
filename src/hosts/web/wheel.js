// The wheel on the picture, in notches: the machine's module scrolls an article three
// lines a notch and moves the menu's highlight by one.
import {Kind} from './events.js';
import {Queue} from './machine.js';

// What a notch brings, by WheelEvent.deltaMode: in pixels it is 120 in Chromium and
// 90 in WebKitGTK, so 90 pixels make the first notch at once, and a larger delta (a
// quick turn) counts in notches of about their mean; in lines (Firefox) it is three;
// in pages, one.
const Notch = [
  {first: 90, each: 105},
  {first: 3, each: 3},
  {first: 1, each: 1},
];

// Turns wheel deltas into notches. Deltas too small for a notch (a touchpad's, a
// free-spinning wheel's) add up until they make one; a turn the other way starts
// afresh, so it moves at once.
export class WheelNotches {
  constructor() {
    this.sum = 0;
  }

  // The notches that `deltaY` brings, > 0 down the text.
  Take(deltaY, deltaMode) {
    if (deltaY === 0) return 0;
    const notch = Notch[deltaMode] || Notch[0];
    if (Math.sign(deltaY) !== Math.sign(this.sum)) this.sum = 0;
    this.sum += deltaY;
    const size = Math.abs(this.sum);
    if (size < notch.first) return 0;
    this.sum = 0;
    return Math.sign(deltaY) * Math.max(1, Math.round(size / notch.each));
  }
}

export function InstallWheel(canvas) {
  const notches = new WheelNotches();
  canvas.addEventListener(
    'wheel',
    (event) => {
      event.preventDefault();
      const n = notches.Take(event.deltaY, event.deltaMode);
      if (n !== 0) Queue(Kind.Wheel, Math.max(-127, Math.min(127, n)) + 128);
    },
    {passive: false},
  );
}
