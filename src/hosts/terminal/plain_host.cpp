#include "hosts/terminal/plain_host.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "data/cp437.h"
#include "data/text_screen.h"
#include "hosts/common/reader_keys.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminal_session.h"
#include "hosts/terminal/terminal_signals.h"
#include "machine/machine.h"

namespace hosts {
namespace {

// Keys as they are typed, unechoed, Enter as the CR the BIOS gives; Ctrl+C and
// Ctrl+Z do what they do in any line-by-line program. What is written goes out as
// the terminal's own output modes have it, so a line feed starts a new line.
termios PlainModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | IEXTEN | ECHO | ECHONL);
  modes.c_lflag |= ISIG;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | PARMRK | ICRNL | INLCR | IGNCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

PlainHost::PlainHost() = default;

PlainHost::~PlainHost() {
  GiveModes();
}

std::unique_ptr<PlainHost> PlainHost::Open(const PlainOptions& options, std::string* error) {
  if (!::isatty(STDIN_FILENO)) {
    *error = "kesh: standard input is not a terminal";
    return nullptr;
  }
  std::unique_ptr<PlainHost> host(new PlainHost);
  host->signals_ = std::make_unique<TerminalSignals>(STDIN_FILENO);
  host->conveniences_ = options.conveniences;
  host->record_ = options.record;
  host->escape_delay_ms_ = EscapeDelay();
  host->aid_.Use(options.conveniences);
  if (::tcgetattr(STDIN_FILENO, &host->shell_modes_) != 0) {
    *error = std::string("kesh: cannot set the terminal's modes: ") + std::strerror(errno);
    return nullptr;
  }
  // Every byte is read as it comes; the cursor and function keys are known by the
  // sequences all terminals of ANSI's kind send, whatever TERM says.
  host->reader_.Recognise({});
  host->TakeModes();
  return host;
}

void PlainHost::TakeModes() {
  if (modes_taken_) return;
  const termios modes = PlainModes(shell_modes_);
  ::tcsetattr(in_fd_, TCSADRAIN, &modes);
  modes_taken_ = true;
}

void PlainHost::GiveModes() {
  if (!modes_taken_) return;
  ::tcsetattr(in_fd_, TCSADRAIN, &shell_modes_);
  modes_taken_ = false;
}

ReaderMoment PlainHost::Moment() const {
  ReaderMoment moment;
  moment.reader = view::Current();
  moment.text_screen = machine::TextScreen;
  moment.reader_keys = conveniences_.reader_keys;
  moment.tell_keys = conveniences_.hints;
  return moment;
}

void PlainHost::Say(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  WriteWhole(out_fd_, bytes);
}

void PlainHost::Present() {
  Say(words_.Follow(Moment(), asked_));
  asked_ = false;
}

void PlainHost::HandleSignals() {
  signals_->Collect();
  if (const int signal = signals_->EndSignal(); signal != 0) {
    end_signal_ = signal;
    throw machine::ProgramEnd{128 + signal, false};
  }
  if (signals_->TakeStop()) {
    {
      BackgroundRestore anyway;
      GiveModes();
    }
    signals_->StopHere();
    TakeModes();
  }
  signals_->TakeContinue();
  signals_->TakeResize();
}

// Nobody is left to read anything: the run ends as a hangup ends a process, unless
// hangups were ignored when it started, when the run ends with status 1 instead.
void PlainHost::EndByHangup() {
  if (signals_->Handles(SIGHUP)) {
    end_signal_ = SIGHUP;
    throw machine::ProgramEnd{128 + SIGHUP, false};
  }
  terminal_gone_ = true;
  throw machine::ProgramEnd{1, false};
}

std::optional<TerminalInput> PlainHost::Read() {
  return reader_.NextFrom(in_fd_, escape_delay_ms_);
}

void PlainHost::Tap(const KeyTap& tap) {
  machine::KeyPress(tap.make_code, tap.character);
  if (record_) record_->Press(tap.make_code, tap.character, machine::Refreshes(), waits_);
  machine::KeyRelease(tap.make_code);
  if (record_) record_->Release(tap.make_code, machine::Refreshes(), waits_);
}

// One key at a time while the program waits for one, as typed; in play every key
// that came, each let go at the next refresh so that the game sees it.
bool PlainHost::ReadInput(bool until_key) {
  for (std::uint8_t make : late_releases_) {
    machine::KeyRelease(make);
    if (record_) record_->Release(make, machine::Refreshes(), waits_);
  }
  late_releases_.clear();
  bool happened = false;
  while (std::optional<TerminalInput> input = Read()) {
    const std::optional<PcKey> key = DecodeKey(*input, {});
    if (!key) continue;
    if (TypeForFinder(key->make_code, key->character)) {
      happened = true;
      if (until_key) return true;
      continue;
    }
    const ReaderMoment moment = Moment();
    if (AsksWhere(moment.reader, key->character)) {
      Say(words_.Where(moment));
      continue;
    }
    happened = true;
    asked_ = true;
    const std::optional<KeyTap> tap =
        conveniences_.reader_keys ? ReaderKey(moment.reader, key->character) : std::nullopt;
    if (tap) {
      Tap(*tap);
    } else {
      machine::KeyPress(key->make_code, key->character);
      if (record_) record_->Press(key->make_code, key->character, machine::Refreshes(), waits_);
      // In play the release waits for the next refresh, so that the game sees the tap.
      if (!until_key) {
        late_releases_.push_back(key->make_code);
        continue;
      }
      machine::KeyRelease(key->make_code);
      if (record_) record_->Release(key->make_code, machine::Refreshes(), waits_);
    }
    if (until_key) return true;
  }
  return happened;
}

bool PlainHost::TypeForFinder(std::uint8_t make_code, char32_t character) {
  if (!conveniences_.reader_keys) return false;
  const bool was_prompting = aid_.GetFinder().Prompting();
  const std::string pattern = aid_.GetFinder().Prompt();
  if (!aid_.Type(make_code, character)) return false;
  // Typed characters are not echoed by the terminal: the prompt is said as it opens
  // and as it closes, with what the search found.
  if (!was_prompting && aid_.GetFinder().Prompting()) {
    Say({std::string(aid_.GetFinder().Prompt().rfind('?', 0) == 0 ? "search back" : "search") +
         ": type the words, Enter to search, Esc to give up"});
  } else if (was_prompting && !aid_.GetFinder().Prompting()) {
    const bool cancelled = make_code == 0x01;
    Say({cancelled ? "search given up" : pattern + ": " + aid_.GetFinder().Message()});
    match_to_say_ = !cancelled;
  } else if (!aid_.GetFinder().Prompting() && !aid_.GetFinder().Message().empty()) {
    Say({aid_.GetFinder().Message()});
    match_to_say_ = true;
  }
  return true;
}

bool PlainHost::TapBurst() {
  return aid_.TapSome([this](const KeyTap& tap) { Tap(tap); });
}

void PlainHost::SayOffer() {
  const std::string offer = aid_.GetFinder().OfferHint(view::Current());
  if (offer != offer_said_ && !offer.empty()) Say({offer});
  offer_said_ = offer;
}

void PlainHost::SayMatch() {
  if (!match_to_say_) return;
  match_to_say_ = false;
  const std::vector<CellSpan> spans = aid_.GetFinder().Highlight(view::Current());
  if (spans.empty()) return;
  const int row = spans.front().row;
  if (row < 0 || row >= kesh::ScreenRows) return;
  // The row as the pager shows it, inside the frame's borders.
  std::string text;
  const std::uint8_t* cells = machine::TextScreen + row * kesh::RowBytes;
  for (int column = 1; column + 1 < kesh::ScreenColumns; ++column)
    kesh::data::AppendGlyph(cells[2 * column], &text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::size_t start = text.find_first_not_of(' ');
  Say({"found: " + (start == std::string::npos ? std::string() : text.substr(start))});
}

void PlainHost::PassDueRefreshes() {
  const std::uint64_t due = pacer_.Due(Clock::now());
  for (std::uint64_t i = 0; i < due; ++i) machine::RefreshPassed();
  pacer_.Pass(due);
}

void PlainHost::AwaitKey() {
  ++waits_;
  if (record_) record_->Flush(waits_, machine::Refreshes(), Clock::now());
  for (;;) {
    HandleSignals();
    PassDueRefreshes();
    // The keys a search or a place typed for the program go first, and nothing is
    // said until they are through, so that only where they lead is heard.
    if (TapBurst()) {
      if (machine::KeyAvailable()) return;
      continue;
    }
    Present();
    SayMatch();
    SayOffer();
    if (ReadInput(true)) {
      if (machine::KeyAvailable()) return;
      continue;
    }
    if (signals_->Wait(in_fd_, nullptr) == TerminalSignals::Woken::HungUp) EndByHangup();
  }
}

void PlainHost::AwaitRetrace() {
  ++waits_;
  const auto now = Clock::now();
  if (record_) record_->FlushIfDue(waits_, machine::Refreshes(), now);
  pacer_.CatchUp(now);
  const auto deadline = pacer_.NextDeadline();
  for (bool first = true;; first = false) {
    HandleSignals();
    if (first) Present();
    if (first || late_releases_.empty()) ReadInput(false);
    timespec timeout;
    if (!TimeUntil(deadline, &timeout)) break;
    const int watched = late_releases_.empty() ? in_fd_ : -1;
    if (signals_->Wait(watched, &timeout) == TerminalSignals::Woken::HungUp) EndByHangup();
  }
  pacer_.Pass();
  machine::RefreshPassed();
}

void PlainHost::Shutdown(const machine::ProgramEnd&) {
  final_refreshes_ = machine::Refreshes();
  resume_note_ = aid_.Finish();
  BackgroundRestore anyway;
  GiveModes();
}

}  // namespace hosts
