// The search field outside the picture: it searches every article of the issue and
// lists the hits (the item's title, the line's number and the line); a click or a
// tap on one opens the article with that line at the top, by the program's own keys.
import {Kind} from './events.js';
import {Queue} from './machine.js';

export function InstallFind() {
  const form = document.getElementById('find');
  const field = document.getElementById('find-text');
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!field.value) return;
    for (const character of field.value)
      Queue(Kind.FindCharacter, ...Spread(character.codePointAt(0)));
    Queue(Kind.Find);
  });
}

function Spread(value) {
  return [(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff];
}

// The hits the machine found, as {category, item, line, title, text}; `more` when
// the list was cut short.
export function ShowHits({hits, more}) {
  const list = document.getElementById('hits');
  list.replaceChildren();
  const status = document.getElementById('find-status');
  status.textContent = hits.length === 0 ? 'not found' : `${hits.length}${more ? '+' : ''} found`;
  hits.forEach((hit, index) => {
    const entry = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'hit';
    const where = document.createElement('span');
    where.className = 'where';
    where.textContent = `${hit.title} ${hit.category}.${hit.item}:${hit.line}`;
    const text = document.createElement('span');
    text.className = 'text';
    text.textContent = hit.text;
    button.append(where, text);
    button.addEventListener('click', () => {
      Queue(Kind.OpenHit, ...Spread(index));
      button.blur();
    });
    entry.append(button);
    list.append(entry);
  });
}
