#include "hosts/window/x_repeats.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace hosts {
namespace {

// Xlib shows a predicate the queued events in order, each once. The search stops at a
// press that follows a release of the same key at the same time, and keeps where in
// the queue that release stands.
struct PairSearch {
  int seen = 0;
  int release_at = -1;
  XKeyEvent release{};
};

Bool FindRepeatPress(Display*, XEvent* event, XPointer arg) {
  auto* search = reinterpret_cast<PairSearch*>(arg);
  const int at = search->seen++;
  if (event->type == KeyPress && search->release_at == at - 1 &&
      event->xkey.keycode == search->release.keycode && event->xkey.time == search->release.time &&
      event->xkey.window == search->release.window) {
    return True;
  }
  if (event->type == KeyRelease) {
    search->release_at = at;
    search->release = event->xkey;
  }
  return False;
}

// The press taken, the release still stands where it stood.
Bool FindItsRelease(Display*, XEvent*, XPointer arg) {
  auto* search = reinterpret_cast<PairSearch*>(arg);
  return search->seen++ == search->release_at;
}

}  // namespace

void AskForRepeatPairs(_XDisplay* display) {
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, False, &supported);
}

int DropRepeatPairs(_XDisplay* display) {
  // With nothing queued there is nothing to look through, and a search that finds
  // nothing reads and flushes the connection twice more.
  if (XEventsQueued(display, QueuedAfterReading) == 0) return 0;
  int dropped = 0;
  for (;;) {
    PairSearch search;
    XEvent event;
    if (!XCheckIfEvent(display, &event, FindRepeatPress, reinterpret_cast<XPointer>(&search))) {
      return dropped;
    }
    search.seen = 0;
    XCheckIfEvent(display, &event, FindItsRelease, reinterpret_cast<XPointer>(&search));
    ++dropped;
  }
}

}  // namespace hosts
