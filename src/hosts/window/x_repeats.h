// A held key's repeats from the X server, left out as Xlib reads them. The host makes
// its own typematic and passes over SDL's repeats, yet SDL answers each of the
// server's, 25 a second while a key is held, with a change to the window's user time
// that the server then announces back. The server tells a repeat from a press only by
// the release it does not send between them, so a press of a key that is down, less
// than a second after its last press, is taken for one. A key let go where the
// window could not hear it and pressed again later still comes through, and every
// key counts as up once the window gains or loses the keyboard.
#pragma once

struct _XDisplay;

namespace hosts {

// From now on the repeats that anyone reads from `display` are left out; the
// program has one display.
void LeaveOutRepeats(_XDisplay* display);

// While text is typed (the prompt), a held key types again: its repeats come through.
void LetRepeatsThrough(bool through);

}  // namespace hosts
