// The browser host: the page shows the machine on a canvas and turns key events and
// animation frames into key presses and retrace ticks. A wait suspends the program
// (ASYNCIFY) until the page has something for it, so an idle page costs nothing.
#pragma once

#include <memory>

#include "machine/display.h"
#include "machine/host.h"

namespace hosts {

class WebHost : public machine::Host {
 public:
  WebHost();

  void AwaitKey() override;
  void AwaitRetrace() override;
  void Shutdown(const machine::ProgramEnd& end) override;

 private:
  void Present();
  // Hands the page's oldest key event to the machine; false when it has none.
  bool DeliverNextEvent();
  void DeliverEvents();

  std::unique_ptr<machine::Picture> picture_;
};

// Whether the page asks for a VGA (a "?novga" in its address turns it off).
bool PageWantsVga();

}  // namespace hosts
