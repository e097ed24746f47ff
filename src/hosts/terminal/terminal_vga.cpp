#include "hosts/terminal/terminal_vga.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "hosts/terminal/terminal_questions.h"
#include "machine/host.h"

namespace hosts {
namespace {

// A terminal that answers does so within a round trip.
constexpr auto SettleTime = std::chrono::milliseconds(100);

}  // namespace

TerminalVga::TerminalVga(GraphicsProtocol protocol, const TerminalAbilities& abilities, int tty_fd,
                         Clock::duration refresh_period, Writer write)
    : tty_fd_(tty_fd),
      answered_cell_(abilities.cell),
      write_(write),
      keyboard_protocol_(abilities.keyboard_protocol),
      // Only a terminal whose answers are read, those of one that reports its keys
      // in the protocol, paces the pictures.
      picture_(protocol, abilities.answers_outstanding == 0 && abilities.keyboard_protocol,
               refresh_period, write),
      frame_(std::make_unique<machine::Picture>()) {}

void TerminalVga::Begin() {
  if (on_) return;
  write_(KeyboardProtocolOn());
  on_ = true;
}

void TerminalVga::End() {
  picture_.Remove();
  const int answers = picture_.Unanswered() + 1;
  picture_.Forget();
  if (!on_) return;
  write_(KeyboardProtocolOff());
  on_ = false;
  if (picture_.Answers()) Settle(answers);
  // Keys held now are let go: their releases will not come.
  std::vector<KeyboardEvent> released;
  keyboard_.ReleaseAll(&released);
  for (const KeyboardEvent& event : released) {
    if (limit_.AdmitRelease(event.make_code)) keys_.push_back(event);
  }
}

// What the terminal sent under the protocol and is still on its way (a release that
// came right after its press, answers) would reach whoever reads the terminal next:
// a question asked after the protocol went off is answered after all of it.
void TerminalVga::Settle(int answers) {
  write_("\x1b[c");
  const Clock::time_point deadline = Clock::now() + SettleTime;
  std::vector<KeyboardEvent> events;
  while (answers > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd input{tty_fd_, POLLIN, 0};
    if (left <= 0 || ::poll(&input, 1, static_cast<int>(left)) <= 0) return;
    char buffer[256];
    const ssize_t n = ::read(tty_fd_, buffer, sizeof buffer);
    if (n <= 0) return;
    events.clear();
    keyboard_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), &events);
    for (const KeyboardEvent& event : events) {
      if (event.kind == KeyboardEvent::Kind::Acknowledged) {
        --answers;
      } else {
        keys_.push_back(event);
      }
    }
  }
}

std::string TerminalVga::EndBytes() const {
  return KeyboardProtocolOff() + picture_.RemoveBytes();
}

void TerminalVga::Feed(std::string_view bytes, Clock::time_point now, bool in_play) {
  std::vector<KeyboardEvent> events;
  keyboard_.Feed(bytes, &events);
  for (const KeyboardEvent& event : events) {
    if (event.kind == KeyboardEvent::Kind::Acknowledged) {
      picture_.Answered(now);
    } else if (event.kind == KeyboardEvent::Kind::Press) {
      const auto waiting = std::count_if(keys_.begin(), keys_.end(), [](const KeyboardEvent& key) {
        return key.kind == KeyboardEvent::Kind::Press;
      });
      if (limit_.AdmitPress(event.make_code, in_play ? static_cast<int>(waiting) : 0))
        keys_.push_back(event);
    } else if (event.kind != KeyboardEvent::Kind::Release || limit_.AdmitRelease(event.make_code)) {
      keys_.push_back(event);
    }
  }
}

bool TerminalVga::NextKey(KeyboardEvent* event, bool whole_taps) {
  if (keys_.empty()) return false;
  // The game reads the one code the keyboard last sent each frame: after an Esc that
  // passed the queue, nothing else goes this refresh, or a release sent after it
  // would hide it.
  if (whole_taps &&
      std::find(pressed_.begin(), pressed_.end(), machine::scan::Esc) != pressed_.end())
    return false;
  // In play Esc is the way out: it goes before whatever else waits, though after the
  // release of an Esc before it.
  if (whole_taps) {
    const auto esc = std::find_if(keys_.begin(), keys_.end(), [](const KeyboardEvent& key) {
      return (key.kind == KeyboardEvent::Kind::Press || key.kind == KeyboardEvent::Kind::Release) &&
             key.make_code == machine::scan::Esc;
    });
    if (esc != keys_.end() && esc->kind == KeyboardEvent::Kind::Press) {
      *event = *esc;
      keys_.erase(esc);
      pressed_.push_back(event->make_code);
      return true;
    }
  }
  const KeyboardEvent& next = keys_.front();
  if (whole_taps && next.kind == KeyboardEvent::Kind::Release &&
      std::find(pressed_.begin(), pressed_.end(), next.make_code) != pressed_.end())
    return false;
  if (next.kind == KeyboardEvent::Kind::Press) pressed_.push_back(next.make_code);
  *event = next;
  keys_.pop_front();
  return true;
}

bool TerminalVga::TakePictureOff() {
  if (machine::VideoMode() == machine::GraphicsMode || !picture_.Shown()) return false;
  picture_.Remove();
  return true;
}

void TerminalVga::Present(Clock::time_point now) {
  // Only once the first screen is out, and so the alternate screen taken, whose
  // protocol flags these are.
  Begin();
  if (machine::VideoMode() != machine::GraphicsMode) return;
  winsize size{};
  if (::ioctl(tty_fd_, TIOCGWINSZ, &size) != 0) return;
  // The window's own figures follow a change of font; the answer at start is for
  // a terminal that gives none.
  const CellSize cell = BelievableCell(WindowCellSize(tty_fd_, answered_cell_));
  machine::RenderDisplay(*frame_);
  picture_.Show(*frame_, picture_.Place(cell, size.ws_col, size.ws_row), cell, now);
}

}  // namespace hosts
