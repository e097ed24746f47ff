// A place in the issue, as the address names it: #2.3:41 is item 3 of category 2 with
// line 41 (counted from 1) at the top. The address follows the reader as the article
// scrolls, without an entry in the history for each line; Copy link copies it, and on
// a phone shares it.
import {IsTouchDevice} from './device.js';

// For the machine: category << 20 | item << 16 | line from 0; 0 for no place.
// Without a place in the address, the first machine of a visit is offered the place
// the last reading left off (1 << 24 added): the menu moves to it, and Enter opens
// it there.
export function StartPlace(hash, first) {
  if (hash) return PackedPlace(hash);
  if (!first) return 0;
  let kept = null;
  try {
    kept = localStorage.getItem(KeptPlace);
  } catch {
    return 0;
  }
  const packed = kept ? PackedPlace(`#${kept}`) : 0;
  return packed ? packed | (1 << 24) : 0;
}

const KeptPlace = 'kesh-place';

function PackedPlace(hash) {
  const found = /^#([1-5])\.([1-7])(?::(\d{1,5}))?$/.exec(hash);
  if (!found) return 0;
  const line = found[3] === undefined ? 1 : Number(found[3]);
  if (line < 1 || line > 65536) return 0;
  return (Number(found[1]) << 20) | (Number(found[2]) << 16) | (line - 1);
}

// The article's place while one is paged; empty once the reader has left it.
export function ShowPlace(place) {
  const address = `${location.pathname}${location.search}${place ? `#${place}` : ''}`;
  if (location.hash !== (place ? `#${place}` : '')) {
    history.replaceState(history.state, '', address);
  }
  if (!place) return;
  try {
    localStorage.setItem(KeptPlace, place);
  } catch {
    // A page whose storage is off keeps nothing; the reading goes on.
  }
}

export function InstallCopyLink() {
  const button = document.getElementById('copy-link');
  button.addEventListener('click', async () => {
    const url = location.href;
    try {
      if (IsTouchDevice() && navigator.share) {
        await navigator.share({title: document.title, url});
        return;
      }
      await navigator.clipboard.writeText(url);
      button.textContent = 'Link copied';
    } catch {
      button.textContent = 'Copy failed';
    }
    setTimeout(() => (button.textContent = 'Copy link'), 2000);
  });
}
