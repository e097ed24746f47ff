// The plain terminal: nothing full-screen, only lines that get added, which screen
// readers and braille displays follow. What the screen means is written as it
// changes (the menu's moves, a text's lines as they come into view, the briefing, the
// game's events), with no colour and no cursor movement; the keys are the terminal's
// as PC keys, as in the full-screen terminal. The picture is never shown, so the game
// is played by its words: W says where the ships are.
#pragma once

#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/conveniences.h"
#include "hosts/common/finder.h"
#include "hosts/common/key_tap.h"
#include "hosts/common/recorder.h"
#include "hosts/common/refresh_pacer.h"
#include "hosts/common/screen_words.h"
#include "hosts/files/reader_aid.h"
#include "hosts/terminal/key_reader.h"
#include "machine/host.h"

namespace hosts {

class TerminalSignals;

struct PlainOptions {
  Recorder* record = nullptr;  // receives every key event, when given
  Conveniences conveniences;   // the keys' lines (hints) and the pager's letters
};

class PlainHost : public machine::Host {
 public:
  // Reads keys from the terminal on standard input and writes lines to standard
  // output. Null, with a one-line reason, when standard input is no terminal.
  static std::unique_ptr<PlainHost> Open(const PlainOptions& options, std::string* error);
  ~PlainHost() override;

  void AwaitKey() override;
  void AwaitRetrace() override;
  void Shutdown(const machine::ProgramEnd& end) override;

  int EndSignal() const { return end_signal_; }
  // Whether the run ended because the terminal went away while hangups were ignored.
  bool TerminalGone() const { return terminal_gone_; }
  std::uint64_t FinalRefreshes() const { return final_refreshes_; }
  // At most one line on where the reading was kept, for the end; empty when all went well.
  const std::string& ResumeNote() const { return resume_note_; }

 private:
  using Clock = std::chrono::steady_clock;

  PlainHost();
  void TakeModes();
  void GiveModes();
  void HandleSignals();
  [[noreturn]] void EndByHangup();
  void PassDueRefreshes();
  // Writes what changed since the last moment.
  void Present();
  void Say(const std::vector<std::string>& lines);
  // Takes the keys that came; whether any went to the program.
  bool ReadInput(bool until_key);
  std::optional<TerminalInput> Read();
  void Tap(const KeyTap& tap);
  ReaderMoment Moment() const;
  // A key for search, marks and places; true when the finder took it, and then says
  // what came of it.
  bool TypeForFinder(std::uint8_t make_code, char32_t character);
  // Taps the keys the finder typed for the program, a queue's worth; false for none.
  bool TapBurst();
  // The offer to go on where the last reading left off, once, while it stands.
  void SayOffer();
  // The row that holds the match a search found, once its keys are through.
  void SayMatch();

  Conveniences conveniences_;
  std::unique_ptr<TerminalSignals> signals_;
  int in_fd_ = 0;
  int out_fd_ = 1;
  termios shell_modes_{};
  bool modes_taken_ = false;
  int escape_delay_ms_ = 25;
  KeyReader reader_;
  ScreenWords words_;
  bool asked_ = false;  // a key went to the program since the last moment
  RefreshPacer pacer_{Clock::now()};
  Recorder* record_ = nullptr;
  ReaderAid aid_;  // search, marks, places and where the reading left off
  std::string resume_note_;
  std::string offer_said_;
  bool match_to_say_ = false;
  std::uint64_t waits_ = 0;
  std::vector<std::uint8_t> late_releases_;  // keys typed in play, let go at the next refresh
  std::uint64_t final_refreshes_ = 0;
  int end_signal_ = 0;
  bool terminal_gone_ = false;
};

}  // namespace hosts
