// The text view: the 80x25 text screen as real text, one element a row and a span
// for each run of one attribute, in the 16 text colours, so that it can be selected,
// copied, zoomed, translated and searched with the browser's own Ctrl+F. It reflows
// nothing: each row keeps its 80 cells, and the rows are sized to the page's width.
// Switched on and off by the Text button (or ?text in the address); in mode 13h the
// picture shows instead, with what it means told in the live region.
const Rows = 25;
const Columns = 80;

let view = null;
let lastCells = null;

function Row(text, attributes, offset) {
  const row = document.createElement('div');
  row.className = 'row';
  const glyphs = Array.from(text);
  let start = 0;
  for (let column = 1; column <= Columns; ++column) {
    if (column < Columns && attributes[offset + column] === attributes[offset + start]) continue;
    const attribute = attributes[offset + start];
    const span = document.createElement('span');
    span.className = `f${attribute & 15} b${attribute >> 4}`;
    span.textContent = glyphs.slice(start, column).join('');
    row.append(span);
    start = column;
  }
  return row;
}

function Draw() {
  if (!view || view.hidden) return;
  const rows = lastCells ? lastCells.rows.split('\n') : [];
  const shown = [];
  for (let r = 0; lastCells && r < Rows; ++r) {
    shown.push(Row(rows[r], lastCells.attributes, r * Columns));
  }
  view.replaceChildren(...shown);
  document.body.classList.toggle('picture-only', !lastCells);
}

// The cells the machine side sent ({rows, attributes}), or null in mode 13h.
export function ShowCells(cells) {
  lastCells = cells;
  Draw();
}

function Switch(on) {
  const button = document.getElementById('text-toggle');
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
  document.body.classList.toggle('text-view', on);
  view.hidden = !on;
  Draw();
}

export function InstallTextView() {
  view = document.getElementById('text-view');
  const button = document.getElementById('text-toggle');
  button.addEventListener('click', () => Switch(view.hidden));
  Switch(new URLSearchParams(location.search).has('text'));
}
