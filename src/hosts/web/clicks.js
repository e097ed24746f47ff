// The mouse on the picture: clicks as text cells, for the machine's module to turn
// into the keys they stand for.
import {Button, Columns, Kind, Rows} from './events.js';
import {Queue} from './machine.js';

function CellAt(canvas, event) {
  const box = canvas.getBoundingClientRect();
  return {
    row: Math.floor(((event.clientY - box.top) / box.height) * Rows),
    column: Math.floor(((event.clientX - box.left) / box.width) * Columns),
  };
}

// A click (or a tap) of `button` at the event's place, when that is on the picture.
export function Click(canvas, event, button) {
  const {row, column} = CellAt(canvas, event);
  if (row >= 0 && row < Rows && column >= 0 && column < Columns) {
    Queue(Kind.Click, row, column, button);
  }
}

export function InstallClicks(canvas) {
  canvas.addEventListener('click', (event) => {
    if (event.pointerType !== 'touch') Click(canvas, event, Button.Left);
  });
  canvas.addEventListener('auxclick', (event) => {
    if (event.button === 1) Click(canvas, event, Button.Middle);
    if (event.button === 2) Click(canvas, event, Button.Right);
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('mousedown', (event) => event.button === 1 && event.preventDefault());
}
