// The Contrast button: colours that are hard to tell apart are drawn lighter, by the
// machine side, which says back whether they now are.
import {Kind} from './events.js';
import {Queue} from './machine.js';

export function InstallContrast() {
  document.getElementById('contrast').addEventListener('click', () => Queue(Kind.Contrast));
}
