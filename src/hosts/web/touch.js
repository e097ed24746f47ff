// Touch on the picture: a tap is a click; a drag scrolls by lines as far as the
// finger went; a quick flick (a few rows in a quarter of a second) pages as well; a
// swipe in from the left edge goes back.
import {Click} from './clicks.js';
import {Button, Kind, Rows, Scroll} from './events.js';
import {Queue} from './machine.js';

const TapSlopPx = 12,
  TapMs = 500,
  FlingMs = 250,
  FlingRows = 2,
  EdgePx = 24,
  EdgeSwipePx = 64;

export function InstallTouch(canvas) {
  let gesture = null;
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch' || gesture) return;
    event.preventDefault();
    const box = canvas.getBoundingClientRect();
    gesture = {
      id: event.pointerId,
      x: event.clientX,
      y: event.clientY,
      t: event.timeStamp,
      lines: 0,
      moved: false,
      edge: event.clientX - box.left < EdgePx,
    };
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!gesture || event.pointerId !== gesture.id) return;
    event.preventDefault();
    const dx = event.clientX - gesture.x,
      dy = event.clientY - gesture.y;
    if (Math.hypot(dx, dy) > TapSlopPx) gesture.moved = true;
    if (gesture.edge) return;
    const rowPx = canvas.getBoundingClientRect().height / Rows;
    // The finger going up brings the text up: down the article.
    const lines = Math.trunc(-dy / rowPx);
    if (lines !== gesture.lines) {
      Queue(Kind.Scroll, Scroll.Lines, 0, (lines - gesture.lines) & 0xff);
      gesture.lines = lines;
    }
  });
  function EndGesture(event, cancelled) {
    if (!gesture || event.pointerId !== gesture.id) return;
    const g = gesture;
    gesture = null;
    if (cancelled) return;
    const dx = event.clientX - g.x,
      dy = event.clientY - g.y;
    if (!g.moved && event.timeStamp - g.t < TapMs) {
      Click(canvas, event, Button.Left);
    } else if (g.edge && dx > EdgeSwipePx && Math.abs(dy) < dx) {
      Queue(Kind.Scroll, Scroll.Back);
    } else if (
      !g.edge &&
      event.timeStamp - g.t < FlingMs &&
      Math.abs(dy) > (FlingRows * canvas.getBoundingClientRect().height) / Rows
    ) {
      Queue(Kind.Scroll, Scroll.Pages, 0, dy < 0 ? 1 : 0xff);
    }
  }
  canvas.addEventListener('pointerup', (event) => EndGesture(event, false));
  canvas.addEventListener('pointercancel', (event) => EndGesture(event, true));
}
