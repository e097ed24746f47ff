// The terminal host: the machine's text screen in this terminal, the terminal's keys
// as PC keys, and real time as the display's refreshes.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/conveniences.h"
#include "hosts/common/finder.h"
#include "hosts/common/held_course.h"
#include "hosts/common/key_tap.h"
#include "hosts/common/recorder.h"
#include "hosts/common/refresh_pacer.h"
#include "hosts/files/reader_aid.h"
#include "hosts/terminal/terminal_questions.h"
#include "machine/host.h"

namespace hosts {

class TerminalSession;
class ScreenPainter;
class TerminalSignals;
class TerminalVga;

struct TerminalOptions {
  GraphicsRequest graphics = GraphicsRequest::Auto;  // --terminal-graphics
  bool vga_allowed = true;                           // not --no-vga
  Recorder* record = nullptr;                        // receives every key event, when given
  Conveniences conveniences;  // the hint line, the pager's reader keys, the mouse
  // For readers who reach kesh through a server, with no shell of theirs to go back
  // to: Ctrl+Z is a key like Ctrl+C, never a stop.
  bool served = false;
  // The run ends after this long without a key, or after this long in all; zero:
  // no limit.
  std::chrono::seconds idle_limit{0};
  std::chrono::seconds session_limit{0};
};

// Which limit ended the run, if one did.
enum class LimitReached { None, Idle, Session };

class TerminalHost : public machine::Host {
 public:
  // Takes over the terminal on standard input and output. Null, with a one-line
  // reason, when there is no terminal to take.
  static std::unique_ptr<TerminalHost> Open(const TerminalOptions& options, std::string* error);
  ~TerminalHost() override;

  void AwaitKey() override;
  void AwaitRetrace() override;
  void Shutdown(const machine::ProgramEnd& end) override;

  // The signal from outside that ended the run, or 0.
  int EndSignal() const { return end_signal_; }
  // Whether the run ended because the terminal went away while hangups were ignored.
  bool TerminalGone() const { return terminal_gone_; }
  // Whether this terminal shows pictures and reports key releases: a VGA. Known once
  // the terminal has answered, when the first screen is out; the host then tells the
  // machine.
  bool IsVga() const { return vga_ != nullptr; }
  // The machine's refresh count when the run ended.
  std::uint64_t FinalRefreshes() const { return final_refreshes_; }
  // The one line to say at the end about where the reading left off, or empty.
  const std::string& ResumeNote() const { return resume_note_; }
  LimitReached Limit() const { return limit_reached_; }

 private:
  using Clock = std::chrono::steady_clock;

  TerminalHost();
  // Collects the terminal's answers, at the first key read or stop, and uses what
  // it can do.
  void CollectAnswers();
  void ForgetQuestions();
  // Presents, then takes events until some came.
  void Pump();
  // Refreshes go on while the program waits for a key; they are counted as they come.
  void PassDueRefreshes();
  bool ReadInput(bool until_key);
  // A key pressed as typed, or the pager's key it stands for, tapped; whether it
  // was the pager's.
  void QuitOnEsc(std::uint8_t make_code);
  // Whether the key went to F1's card, to open it or to close it.
  bool TakeCardKey(std::uint8_t make_code);
  void CloseCard();
  // After Fire is let go in play, the direction still held goes down again.
  void PressCourseAgain(std::uint8_t released);
  bool TypeReaderKey(std::uint8_t character);
  void Tap(const KeyTap& tap);
  // A key for the finder (search, marks) first; whether it took it.
  bool TypeForFinder(std::uint8_t make_code, char32_t character);
  // Keys the finder types for the program, a queue's worth; whether any went.
  bool TapBurst();
  // The keys a mouse report stands for; whether there were any.
  bool Point();
  bool ReadProtocolKeys(bool until_key);
  void HandleSignals();
  [[noreturn]] void EndByHangup();
  // Ends the run once a limit has passed; otherwise the time left until one may.
  std::optional<Clock::duration> CheckLimits(Clock::time_point now);
  void Present();
  void RepaintAll();

  Conveniences conveniences_;
  ReaderAid aid_;  // search, marks, places and where the reading left off
  std::string resume_note_;
  std::uint8_t overlaid_[machine::TextScreenBytes];
  bool translated_[128] = {};  // keys whose press went to the pager as another key
  HeldCourse course_;
  std::unique_ptr<TerminalSignals> signals_;
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<ScreenPainter> painter_;
  std::unique_ptr<TerminalVga> vga_;
  std::unique_ptr<TerminalQuestions> questions_;
  GraphicsRequest graphics_ = GraphicsRequest::Auto;
  bool vga_allowed_ = true;
  RefreshPacer pacer_{Clock::now()};
  Recorder* record_ = nullptr;
  std::uint64_t waits_ = 0;
  std::vector<std::uint8_t> late_releases_;  // keys typed in play, let go at the next refresh
  std::uint64_t final_refreshes_ = 0;
  int end_signal_ = 0;
  bool terminal_gone_ = false;
  bool served_ = false;
  std::chrono::seconds idle_limit_{0};
  std::chrono::seconds session_limit_{0};
  Clock::time_point started_ = Clock::now();
  Clock::time_point last_key_ = started_;
  LimitReached limit_reached_ = LimitReached::None;
  std::string limit_notice_;  // on the hint line while a limit draws near
};

}  // namespace hosts
