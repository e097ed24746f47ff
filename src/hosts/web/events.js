// The events the page sends the machine side, as the web host unpacks them:
// kind << 24 | a << 16 | b << 8 | c.
export const Kind = {
  Press: 1,
  Release: 2,
  Click: 3,
  Wheel: 4,
  Character: 5,
  Scroll: 6,
  Contrast: 7,
  FindCharacter: 8, // a character of the search field's pattern, in the low 24 bits
  Find: 9, // search the issue for the pattern given so far
  OpenHit: 10, // open hit number (a << 16 | b << 8 | c)
  // A character beyond ASCII typed, for the pager's search prompt, in the low 21 bits;
  // bit 23 set when the key's press follows, which the prompt then takes as its own.
  PromptText: 11,
};
export const Shift = {None: 0, Shift: 1, Ctrl: 2, Alt: 3}; // machine::Shift
export const Button = {Left: 0, Middle: 1, Right: 2};
export const Scroll = {Lines: 0, Pages: 1, Back: 2};

export function Pack(kind, a = 0, b = 0, c = 0) {
  return (kind << 24) | ((a & 0xff) << 16) | ((b & 0xff) << 8) | (c & 0xff);
}

// A number of up to 24 bits as an event's a, b and c.
export function Wide(kind, value) {
  return Pack(kind, value >> 16, value >> 8, value);
}

// The text screen the picture shows, for clicks and touches on it.
export const Columns = 80;
export const Rows = 25;
