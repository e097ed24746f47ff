#include "hosts/window/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace hosts {
namespace {

Recorder* record_to_finish = nullptr;
std::uint64_t (*refreshes_now)() = nullptr;
XIOErrorHandler previous_handler = nullptr;

int OnDisplayLost(Display*) {
  std::string error;
  if (record_to_finish != nullptr && !record_to_finish->Finish(refreshes_now(), &error)) {
    std::fprintf(stderr, "kesh: %s\n", error.c_str());
  }
  std::fputs("kesh: the display went away\n", stderr);
  // Nothing of the window can be given back now, so nothing more is tried.
  ::_exit(1);
}

}  // namespace

DisplayLoss::DisplayLoss(Recorder* record, std::uint64_t (*refreshes)()) {
  record_to_finish = record;
  refreshes_now = refreshes;
  previous_handler = XSetIOErrorHandler(OnDisplayLost);
}

DisplayLoss::~DisplayLoss() {
  XSetIOErrorHandler(previous_handler);
  record_to_finish = nullptr;
}

}  // namespace hosts
