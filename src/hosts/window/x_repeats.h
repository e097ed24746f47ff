// A held key's repeats from the X server, taken out before SDL reads them. The host
// makes its own typematic and passes over SDL's repeats, yet SDL answers each of the
// server's, 25 a second while a key is held, with a change to the window's user time
// that the server then announces back. So the connection asks for repeats as X made
// them before repeats could be told apart: a release and a press of the key at the
// same millisecond. Such a pair leaves Xlib's queue whole. A pair that SDL reads
// itself it takes as a repeat too, as it does a release and a press less than 2 ms
// apart; no hand releases and presses a key again that fast.
#pragma once

struct _XDisplay;

namespace hosts {

// Asks the server for a held key's repeats as pairs. One without detectable repeats
// sends them so anyway.
void AskForRepeatPairs(_XDisplay* display);

// Reads what the connection has, takes the repeat pairs out of the events Xlib then
// holds and says how many. The other events stay in their order.
int DropRepeatPairs(_XDisplay* display);

}  // namespace hosts
