// What the machine side tells of the reader, shown around the picture: the hint, the
// screen the reader is on (which touch controls show), the screen's text for a
// screen reader, the text screen's cells for the text view, F1's card of keys over the
// picture, whether colours are raised for contrast, and the panel once the reader has
// ended.
import {ReleasePad} from './pad.js';
import {ShowHits} from './find.js';
import {ShowPlace} from './place.js';
import {PictureSized} from './smoothing.js';
import {ShowCells} from './text_view.js';
import {LetGoOfTyping} from './typing.js';

export function Show(data) {
  const body = document.body;
  const hint = document.getElementById('hint');
  const endedPanel = document.getElementById('ended');
  if (data.begun) {
    endedPanel.hidden = true;
    body.dataset.screen = '';
  } else if (data.size) {
    PictureSized(data.size);
  } else if (data.hint !== undefined) {
    hint.textContent = data.hint;
  } else if (data.screen !== undefined) {
    body.dataset.screen = data.screen;
    if (data.screen === 'game') LetGoOfTyping();
    if (data.screen !== 'game') ReleasePad();
  } else if (data.hits !== undefined) {
    ShowHits(data);
  } else if (data.place !== undefined) {
    ShowPlace(data.place);
  } else if (data.cells !== undefined) {
    ShowCells(data.cells);
  } else if (data.card !== undefined) {
    const card = document.getElementById('card');
    card.textContent = data.card;
    card.hidden = data.card === '';
  } else if (data.contrast !== undefined) {
    document.getElementById('contrast').setAttribute('aria-pressed', String(data.contrast));
  } else if (data.screenText !== undefined) {
    document.getElementById('screen-text').textContent = data.screenText;
  } else if (data.ended !== undefined) {
    ReleasePad();
    body.dataset.screen = 'ended';
    hint.textContent = '';
    endedPanel.hidden = false;
    document.getElementById('card').hidden = true;
    // The panel takes the place of the picture's bar: nothing to scroll to.
    document.getElementById('restart').focus({preventScroll: true});
  } else if (data.failed) {
    hint.textContent = 'The reader could not start in this browser.';
  }
}
