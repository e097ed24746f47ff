#include "hosts/window/x_repeats.h"

#include <array>
#include <cstdint>

// The extension writers' header, for the hook on what Xlib reads; it defines min and
// max, which nothing here uses.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#undef min
#undef max

namespace hosts {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Xlib turns what it reads into events with these, the display locked: they may not
// call it again.
struct Repeats {
  WireToEvent press = nullptr, release = nullptr, focus_in = nullptr, focus_out = nullptr;
  bool through = false;
  std::array<bool, 256> down{};
  std::array<Time, 256> pressed_at{};
};
Repeats repeats;

// Longer than the usual delay before a key repeats, and than the time between
// repeats. After a longer delay the first repeat comes through, and SDL, which knows
// the key is down, marks it as one.
constexpr Time RepeatsWithin = 1000;

Bool TakePress(Display* display, XEvent* event, xEvent* wire) {
  if (!repeats.press(display, event, wire)) return False;
  const unsigned key = event->xkey.keycode & 0xFF;
  // Times are the server's milliseconds in 32 bits, and go round.
  const auto since = static_cast<std::uint32_t>(event->xkey.time - repeats.pressed_at[key]);
  const bool repeat = repeats.down[key] && since < RepeatsWithin;
  repeats.down[key] = true;
  repeats.pressed_at[key] = event->xkey.time;
  return repeat && !repeats.through ? False : True;
}

Bool TakeRelease(Display* display, XEvent* event, xEvent* wire) {
  if (!repeats.release(display, event, wire)) return False;
  repeats.down[event->xkey.keycode & 0xFF] = false;
  return True;
}

Bool TakeFocusIn(Display* display, XEvent* event, xEvent* wire) {
  repeats.down.fill(false);
  return repeats.focus_in(display, event, wire);
}

Bool TakeFocusOut(Display* display, XEvent* event, xEvent* wire) {
  repeats.down.fill(false);
  return repeats.focus_out(display, event, wire);
}

// What Xlib did before, unless that was this: the same display can be given again.
WireToEvent Hook(Display* display, int type, WireToEvent hook, WireToEvent before) {
  const WireToEvent previous = XESetWireToEvent(display, type, hook);
  return previous == hook ? before : previous;
}

}  // namespace

void LeaveOutRepeats(_XDisplay* display) {
  const Repeats before = repeats;
  repeats = Repeats{};
  repeats.press = Hook(display, KeyPress, TakePress, before.press);
  repeats.release = Hook(display, KeyRelease, TakeRelease, before.release);
  repeats.focus_in = Hook(display, FocusIn, TakeFocusIn, before.focus_in);
  repeats.focus_out = Hook(display, FocusOut, TakeFocusOut, before.focus_out);
}

void LetRepeatsThrough(bool through) {
  repeats.through = through;
}

}  // namespace hosts
