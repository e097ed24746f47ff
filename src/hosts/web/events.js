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
};
export const Shift = {None: 0, Shift: 1, Ctrl: 2, Alt: 3}; // machine::Shift
export const Button = {Left: 0, Middle: 1, Right: 2};
export const Scroll = {Lines: 0, Pages: 1, Back: 2};

export function Pack(kind, a = 0, b = 0, c = 0) {
  return (kind << 24) | ((a & 0xff) << 16) | ((b & 0xff) << 8) | (c & 0xff);
}

// The text screen the picture shows, for clicks and touches on it.
export const Columns = 80;
export const Rows = 25;
