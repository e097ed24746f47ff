#include "hosts/terminal/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "hosts/common/help_card.h"
#include "hosts/common/hints.h"
#include "hosts/common/pointer.h"
#include "hosts/common/reader_keys.h"
#include "hosts/common/screen_overlay.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_painter.h"
#include "hosts/terminal/terminal_session.h"
#include "hosts/terminal/terminal_signals.h"
#include "hosts/terminal/terminal_vga.h"

namespace hosts {
namespace {

// A terminal on this machine answers at once, one over a link within a round trip.
constexpr auto AnswerTime = std::chrono::milliseconds(100);
constexpr std::uint8_t EscMakeCode = 0x01;
constexpr auto RefreshPeriod =
    std::chrono::nanoseconds(DotsPerLine * LinesPerRefresh * 1'000'000'000 / DotClockHz);

}  // namespace

TerminalHost::TerminalHost() = default;

TerminalHost::~TerminalHost() {
  ForgetQuestions();
  BackgroundRestore anyway;
  if (painter_) painter_->Plain();
  painter_.reset();
  if (vga_) vga_->End();
  session_.reset();
}

std::unique_ptr<TerminalHost> TerminalHost::Open(const TerminalOptions& options,
                                                 std::string* error) {
  if (!::isatty(STDIN_FILENO)) {
    *error = "kesh: standard input is not a terminal";
    return nullptr;
  }
  // Output goes to the terminal even when standard output was sent elsewhere.
  const int out_fd = ::isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
  std::unique_ptr<TerminalHost> host(new TerminalHost);
  // The handlers come first: a signal that comes while the terminal is taken finds them.
  host->signals_ = std::make_unique<TerminalSignals>(out_fd);
  host->record_ = options.record;
  host->conveniences_ = options.conveniences;
  host->aid_.Use(options.conveniences);
  host->graphics_ = options.graphics;
  host->vga_allowed_ = options.vga_allowed;
  host->served_ = options.served;
  host->idle_limit_ = options.idle_limit;
  host->session_limit_ = options.session_limit;
  host->session_ = TerminalSession::Open(STDIN_FILENO, out_fd, options.conveniences.mouse,
                                         !options.served, error);
  if (!host->session_) return nullptr;
  host->painter_ = std::make_unique<ScreenPainter>(*host->session_, host->session_->Strings());
  if (options.conveniences.contrast) host->painter_->RaiseContrast();
  // The terminal is taken with the first screen, before the questions.
  host->painter_->SendWithNext(host->session_->Enter());
  // Asked once the terminal is in raw mode, where the answers come unechoed,
  // with the first screen; collected when it is out, before any key is read.
  ScreenPainter* painter = host->painter_.get();
  host->questions_ = std::make_unique<TerminalQuestions>(
      STDIN_FILENO, out_fd, options.graphics, AnswerTime,
      [painter](std::string bytes) { painter->SendWithNext(std::move(bytes)); });
  host->signals_->SetRestoreBytes(host->session_->RestoreBytes());
  return host;
}

void TerminalHost::CollectAnswers() {
  if (!questions_) return;
  // The description's keys are read as keys from now on, while the terminal answers.
  session_->ReadKeys();
  // Questions still waiting for the first screen (a stop before it) go out now.
  painter_->SendPending();
  const TerminalAbilities abilities = questions_->Collect();
  questions_.reset();
  painter_->UseAbilities(abilities.side_margins, RepeatsAnyGlyph(abilities.version));
  // Margins stay set while a text is paged, and a crash may come then.
  std::string restore = SideMarginsReset(abilities.side_margins) + session_->RestoreBytes();
  const GraphicsProtocol protocol = ChooseGraphics(graphics_, abilities);
  if (protocol != GraphicsProtocol::None) {
    TerminalSession* session = session_.get();
    vga_ = std::make_unique<TerminalVga>(
        protocol, abilities, STDIN_FILENO, RefreshPeriod,
        [session](const std::string& bytes) { session->Write(bytes); });
    painter_->LeavePicturesToTerminal();
    restore = vga_->EndBytes() + restore;
  }
  // Keys typed while the terminal answered, read as the keys that follow them.
  if (vga_ && vga_->KeyboardProtocol()) {
    session_->ReadBytes();
    vga_->Feed(abilities.typeahead, Clock::now());
  } else {
    session_->Unread(abilities.typeahead);
  }
  signals_->SetRestoreBytes(restore);
  if (!vga_) return;
  // The program asks for the display long after its first key; by then it is known.
  if (vga_allowed_) machine::SetVgaPresent(true);
  // The keys come by the keyboard protocol from now on: it goes on at once.
  vga_->Present(Clock::now());
  painter_->OthersWrote();
}

// The answers still to come are read before the terminal goes back to its own
// modes, in which they would show.
void TerminalHost::ForgetQuestions() {
  if (questions_ && painter_) painter_->SendPending();
  if (questions_) questions_->Collect();
  questions_.reset();
}

void TerminalHost::Present() {
  if (vga_ && vga_->TakePictureOff()) painter_->Repaint();
  const HintStyle style{false, conveniences_.reader_keys, conveniences_.mouse,
                        conveniences_.reader_keys};
  const view::ReaderView reader = view::Current();
  painter_->KeepMargins(reader.pager.paging);
  if (!limit_notice_.empty()) {
    painter_->Present(limit_notice_);
  } else {
    const std::string hint = AidedHint(aid_.GetFinder(), reader, Hint(reader, style));
    // Without a row under the screen the prompt and the message go over its last row.
    const bool own_row = painter_->HasHintRow() && conveniences_.hints;
    const std::string over = own_row ? "" : FinderLine(aid_.GetFinder());
    const bool overlaid =
        OverlayScreen(machine::TextScreen, aid_.GetFinder().Highlight(reader), over, overlaid_);
    painter_->Present(conveniences_.hints ? hint : "", overlaid ? overlaid_ : machine::TextScreen);
  }
  if (vga_) {
    vga_->Present(Clock::now());
    painter_->OthersWrote();
  }
}

// The terminal is cleared, and whatever picture it had goes with it.
void TerminalHost::RepaintAll() {
  painter_->Repaint();
  if (vga_) vga_->Forget();
}

void TerminalHost::HandleSignals() {
  signals_->Collect();
  if (const int signal = signals_->EndSignal(); signal != 0) {
    end_signal_ = signal;
    throw machine::ProgramEnd{128 + signal, false};
  }
  bool again = false;
  if (signals_->TakeStop()) {
    CollectAnswers();
    {
      BackgroundRestore anyway;
      painter_->Plain();
      if (vga_) vga_->End();
      session_->Leave();
    }
    signals_->StopHere();
    again = true;
  }
  // Someone else may have had the terminal while we were stopped, and a resize
  // meanwhile went to them alone: the size is found again as after a resize.
  if (signals_->TakeContinue()) again = true;
  if (signals_->TakeResize()) again = true;
  if (again) {
    session_->FindSize();
    RepaintAll();
  }
}

// One key at a time, as typed: the program answers each before the next, and a
// burst (a paste) waits in the terminal rather than overflowing the BIOS queue. While
// the program waits for the retrace, every key that came is taken.
bool TerminalHost::ReadInput(bool until_key) {
  CollectAnswers();
  for (std::uint8_t make : late_releases_) {
    machine::KeyRelease(make);
    if (record_) record_->Release(make, machine::Refreshes(), waits_);
  }
  late_releases_.clear();
  if (vga_ && vga_->KeyboardProtocol()) return ReadProtocolKeys(until_key);
  bool happened = false;
  const KeyNamer name_of = [this](std::uint32_t code) { return session_->KeyName(code); };
  while (std::optional<TerminalInput> input = session_->Read()) {
    const bool notice = painter_->ShowsSizeNotice();
    if (input->kind == TerminalInput::Kind::Mouse) {
      if (painter_->ShowsCard()) {
        if (session_->Mouse().what == MouseReport::What::Other) continue;
        CloseCard();
        if (until_key) return true;  // shown before the next wait
        happened = true;
        continue;
      }
      if (!notice && Point()) {
        if (until_key) return true;
        happened = true;
      }
      continue;
    }
    const std::optional<PcKey> key = DecodeKey(*input, name_of);
    // A character no PC key types may still be part of a pattern.
    if (!key && input->kind == TerminalInput::Kind::Character &&
        input->token.kind == Token::Kind::Text && aid_.GetFinder().Prompting() &&
        TypeForFinder(0, input->token.character)) {
      if (until_key) return true;
      happened = true;
      continue;
    }
    if (!key) continue;
    if (notice) {
      QuitOnEsc(key->make_code);
      continue;
    }
    happened = true;
    if (TakeCardKey(key->make_code)) {
      if (until_key) return true;  // shown before the next wait
      continue;
    }
    if (TypeForFinder(key->make_code, key->character) || TypeReaderKey(key->character)) {
      if (until_key) return true;
      continue;
    }
    machine::KeyPress(key->make_code, key->character);
    if (record_) record_->Press(key->make_code, key->character, machine::Refreshes(), waits_);
    // In play the release waits for the next refresh, so that the game sees the tap.
    if (!until_key) {
      late_releases_.push_back(key->make_code);
      continue;
    }
    machine::KeyRelease(key->make_code);
    if (record_) record_->Release(key->make_code, machine::Refreshes(), waits_);
    return true;
  }
  return happened;
}

// Presses and releases as the keyboard protocol reports them.
bool TerminalHost::ReadProtocolKeys(bool until_key) {
  bool happened = false;
  vga_->Feed(session_->AvailableBytes(), Clock::now(), !until_key);
  KeyboardEvent event;
  while ((!until_key || !machine::KeyAvailable()) && !aid_.Pending() &&
         vga_->NextKey(&event, !until_key)) {
    happened = true;
    switch (event.kind) {
      case KeyboardEvent::Kind::Press:
        // Under the size notice the key, and so its release, go nowhere.
        if (painter_->ShowsSizeNotice()) {
          QuitOnEsc(event.make_code);
          translated_[event.make_code & 0x7F] = true;
          break;
        }
        if (TakeCardKey(event.make_code)) {
          translated_[event.make_code & 0x7F] = true;
          break;
        }
        if (TypeForFinder(event.make_code, event.character) || TypeReaderKey(event.character)) {
          translated_[event.make_code & 0x7F] = true;
          break;
        }
        course_.Press(event.make_code, event.character);
        machine::KeyPress(event.make_code, event.character);
        if (record_) record_->Press(event.make_code, event.character, machine::Refreshes(), waits_);
        break;
      case KeyboardEvent::Kind::Release:
        // The key that went to the pager as another was let go with it.
        if (translated_[event.make_code & 0x7F]) {
          translated_[event.make_code & 0x7F] = false;
          break;
        }
        machine::KeyRelease(event.make_code);
        if (record_) record_->Release(event.make_code, machine::Refreshes(), waits_);
        PressCourseAgain(event.make_code);
        break;
      case KeyboardEvent::Kind::Suspend:
        // The terminal sends Ctrl+Z as a key now: the stop is ours to make, for the
        // whole job as the terminal would. A served reader has no job to stop.
        if (!served_) ::kill(0, SIGTSTP);
        break;
      case KeyboardEvent::Kind::Acknowledged:
        break;
    }
  }
  return happened;
}

bool TerminalHost::TypeForFinder(std::uint8_t make_code, char32_t character) {
  return aid_.Type(make_code, character);
}

bool TerminalHost::TapBurst() {
  return aid_.TapSome([this](const KeyTap& tap) { Tap(tap); });
}

void TerminalHost::PressCourseAgain(std::uint8_t released) {
  const std::optional<HeldCourse::Key> again = course_.Release(released);
  if (!again || !conveniences_.held_course || view::Current().screen != view::Screen::Game) return;
  machine::KeyPress(again->make_code, again->character);
  if (record_) record_->Press(again->make_code, again->character, machine::Refreshes(), waits_);
}

// F1 opens the card of keys, and the next key closes it and does nothing else.
bool TerminalHost::TakeCardKey(std::uint8_t make_code) {
  if (painter_->ShowsCard()) {
    CloseCard();
    return true;
  }
  if (!conveniences_.help_card || make_code != HelpMakeCode || !painter_->ShowsText()) return false;
  const HintStyle style{false, conveniences_.reader_keys, conveniences_.mouse};
  painter_->ShowCard(HelpCard(view::Current().screen, style, false));
  return true;
}

void TerminalHost::CloseCard() {
  painter_->HideCard();
}

// While the terminal is too small for the screen the keys would act on what cannot
// be seen; only Esc counts, to quit as a closed window does.
void TerminalHost::QuitOnEsc(std::uint8_t make_code) {
  if (make_code == EscMakeCode) throw machine::ProgramEnd{0, false};
}

bool TerminalHost::TypeReaderKey(std::uint8_t character) {
  if (!conveniences_.reader_keys) return false;
  const std::optional<KeyTap> tap = ReaderKey(view::Current(), character);
  if (tap) Tap(*tap);
  return tap.has_value();
}

void TerminalHost::Tap(const KeyTap& tap) {
  machine::KeyPress(tap.make_code, tap.character);
  if (record_) record_->Press(tap.make_code, tap.character, machine::Refreshes(), waits_);
  machine::KeyRelease(tap.make_code);
  if (record_) record_->Release(tap.make_code, machine::Refreshes(), waits_);
}

bool TerminalHost::Point() {
  const MouseReport& report = session_->Mouse();
  const view::ReaderView reader = view::Current();
  const ScreenPainter::Cell cell = painter_->ScreenCellAt(report.row, report.column);
  using What = MouseReport::What;
  KeyTaps taps;
  switch (report.what) {
    case What::Left:
      taps = ClickKeys(reader, cell.row, cell.column, Button::Left);
      break;
    case What::Middle:
      taps = ClickKeys(reader, cell.row, cell.column, Button::Middle);
      break;
    case What::Right:
      taps = ClickKeys(reader, cell.row, cell.column, Button::Right);
      break;
    case What::WheelUp:
      taps = WheelKeys(reader, -1);
      break;
    case What::WheelDown:
      taps = WheelKeys(reader, 1);
      break;
    case What::Other:
      break;
  }
  for (int i = 0; i < taps.count; ++i) Tap(taps.taps[i]);
  return taps.count > 0;
}

// A limit is announced on the hint line for its last minute (the last half of a
// shorter one), so that a reader who is still there can stay.
std::optional<TerminalHost::Clock::duration> TerminalHost::CheckLimits(Clock::time_point now) {
  std::optional<Clock::duration> left;
  const char* notice = nullptr;
  const auto Check = [&](std::chrono::seconds limit, Clock::time_point from, LimitReached which,
                         const char* text) {
    if (limit.count() <= 0) return;
    const Clock::duration remaining = from + limit - now;
    if (remaining <= Clock::duration::zero()) {
      limit_reached_ = which;
      throw machine::ProgramEnd{0, false};
    }
    const Clock::duration lead = std::min<Clock::duration>(std::chrono::minutes(1), limit / 2);
    Clock::duration wake = remaining;
    if (remaining <= lead) {
      if (notice == nullptr) notice = text;
    } else {
      wake = remaining - lead;
    }
    if (!left || wake < *left) left = wake;
  };
  Check(session_limit_, started_, LimitReached::Session,
        "The session is nearly over: the reader ends within a minute");
  Check(idle_limit_, last_key_, LimitReached::Idle,
        "No key for a while: the reader ends soon unless a key is pressed");
  limit_notice_ = notice != nullptr ? notice : "";
  return left;
}

void TerminalHost::Pump() {
  for (;;) {
    HandleSignals();
    const std::optional<Clock::duration> left = CheckLimits(Clock::now());
    PassDueRefreshes();
    Present();
    if (ReadInput(true)) {
      last_key_ = Clock::now();
      CheckLimits(last_key_);
      if (machine::KeyAvailable() || TapBurst()) return;
      continue;  // a resize, a key that is not queued: shown before the next wait
    }
    // With a limit the wait ends when it passes; without one only input or a signal
    // ends it, so an idle reader costs no processor time at all.
    timespec timeout{};
    if (left) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*left).count() + 1;
      timeout = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    }
    switch (signals_->Wait(STDIN_FILENO, left ? &timeout : nullptr)) {
      case TerminalSignals::Woken::HungUp:
        EndByHangup();
      case TerminalSignals::Woken::Timeout:
      case TerminalSignals::Woken::Input:
      case TerminalSignals::Woken::Signal:
        break;
    }
  }
}

// Nobody is left to read or see anything: the run ends as a hangup ends a process,
// unless hangups were ignored when it started (nohup, a shell's trap ''). That one
// stays ignored, and the run ends with status 1 instead.
void TerminalHost::EndByHangup() {
  if (signals_->Handles(SIGHUP)) {
    end_signal_ = SIGHUP;
    throw machine::ProgramEnd{128 + SIGHUP, false};
  }
  terminal_gone_ = true;
  throw machine::ProgramEnd{1, false};
}

void TerminalHost::PassDueRefreshes() {
  const std::uint64_t due = pacer_.Due(Clock::now());
  for (std::uint64_t i = 0; i < due; ++i) machine::RefreshPassed();
  pacer_.Pass(due);
}

void TerminalHost::AwaitKey() {
  ++waits_;
  if (record_) record_->Flush(waits_, machine::Refreshes(), Clock::now());
  // Only the end of a burst is shown.
  if (TapBurst()) return;
  Pump();
}

// Only a terminal that is a VGA gets here: the display check finds none elsewhere.
// The refresh passes on the clock, whatever the terminal still has to show; a
// picture it was too slow to take is skipped, not queued.
void TerminalHost::AwaitRetrace() {
  ++waits_;
  vga_->NewRefresh();
  const auto now = Clock::now();
  if (record_) record_->FlushIfDue(waits_, machine::Refreshes(), now);
  pacer_.CatchUp(now);
  const auto deadline = pacer_.NextDeadline();
  for (bool first = true;; first = false) {
    HandleSignals();
    CheckLimits(Clock::now());
    Present();
    // Keys typed in this refresh are let go in the next: until then no more are read.
    if ((first || late_releases_.empty()) && ReadInput(false)) last_key_ = Clock::now();
    timespec timeout;
    if (!TimeUntil(deadline, &timeout)) break;
    const int watched = late_releases_.empty() ? STDIN_FILENO : -1;
    if (signals_->Wait(watched, &timeout) == TerminalSignals::Woken::HungUp) EndByHangup();
  }
  pacer_.Pass();
  machine::RefreshPassed();
}

void TerminalHost::Shutdown(const machine::ProgramEnd&) {
  resume_note_ = aid_.Finish();
  ForgetQuestions();
  final_refreshes_ = machine::Refreshes();
  BackgroundRestore anyway;
  if (painter_) painter_->Plain();
  painter_.reset();
  if (vga_) vga_->End();
  session_.reset();
}

}  // namespace hosts
