#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <cstdint>

// The page's side of each wait lives in page.js as the object KeshPage.

// clang-format off
EM_JS(void, ShowPicture, (const std::uint8_t* rgb, int width, int height), {
  KeshPage.present(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});
EM_JS(int, TakeKeyEvent, (), { return KeshPage.takeKeyEvent(); });
EM_JS(int, TakeRefresh, (), { return KeshPage.takeRefresh() ? 1 : 0; });
EM_ASYNC_JS(void, UntilKeyEvent, (), { await KeshPage.untilKeyEvent(); });
EM_ASYNC_JS(void, UntilRefreshDue, (), { await KeshPage.untilRefreshDue(); });
EM_JS(void, ShowEnd, (int status), { KeshPage.ended(status); });
EM_JS(int, AskVga, (), { return KeshPage.vgaPresent() ? 1 : 0; });
// clang-format on

namespace hosts {
namespace {

// How the page packs a key event: kind << 16 | shift << 8 | make code.
constexpr int PressEvent = 1, ReleaseEvent = 2;

}  // namespace

WebHost::WebHost() : picture_(std::make_unique<machine::Picture>()) {}

void WebHost::Present() {
  machine::RenderDisplay(*picture_);
  ShowPicture(picture_->rgb, picture_->width, picture_->height);
}

bool WebHost::DeliverNextEvent() {
  const int event = TakeKeyEvent();
  if (event < 0) return false;
  const auto make_code = static_cast<std::uint8_t>(event & 0x7F);
  if (event >> 16 == PressEvent) {
    const auto shift = static_cast<machine::Shift>((event >> 8) & 0xFF);
    machine::KeyPress(make_code, machine::BiosCharacter(make_code, shift));
  } else if (event >> 16 == ReleaseEvent) {
    machine::KeyRelease(make_code);
  }
  return true;
}

void WebHost::DeliverEvents() {
  while (DeliverNextEvent()) {
  }
}

void WebHost::AwaitKey() {
  // One event at a time, as a script would run: a press that enters the queue ends
  // the wait and leaves the later events for the next one.
  Present();
  while (!machine::KeyAvailable()) {
    if (!DeliverNextEvent()) UntilKeyEvent();
  }
}

void WebHost::AwaitRetrace() {
  // A refresh already due passes at once, one per wait: a program that fell behind
  // by a monitor frame catches up and keeps the display's 70 Hz on any monitor.
  DeliverEvents();
  while (!TakeRefresh()) {
    Present();
    UntilRefreshDue();
    DeliverEvents();
  }
  machine::RefreshPassed();
}

void WebHost::Shutdown(const machine::ProgramEnd& end) {
  Present();
  ShowEnd(end.status);
}

bool PageWantsVga() {
  return AskVga() != 0;
}

}  // namespace hosts
