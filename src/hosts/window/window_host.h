// The window host: the machine's display in a desktop window, the PC keyboard from
// real key events, and the VGA's 70.086 Hz refresh from a monotonic clock. For the
// reader it adds the keys of each screen in the title, the mouse and the pager's
// reader keys, all turned into keys the program already reads.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/conveniences.h"
#include "hosts/common/finder.h"
#include "hosts/common/held_course.h"
#include "hosts/common/help_card.h"
#include "hosts/common/key_tap.h"
#include "hosts/common/pointer.h"
#include "hosts/common/recorder.h"
#include "hosts/common/refresh_pacer.h"
#include "hosts/common/screen_words.h"
#include "hosts/files/reader_aid.h"
#include "hosts/window/display_wait.h"
#include "hosts/window/sdl_display.h"
#include "hosts/window/shown_picture.h"
#include "hosts/window/speech.h"
#include "hosts/window/typematic.h"
#include "hosts/window/window_signals.h"
#include "machine/display.h"
#include "machine/host.h"
#include "reader_view/reader_view.h"

namespace hosts {

// Whether SDL can open a display here.
bool DisplayAvailable();

class WindowHost : public machine::Host {
 public:
  // Opens the window; throws std::runtime_error when it cannot. `record`, when given,
  // receives every key event the machine gets.
  WindowHost(Recorder* record, const Conveniences& conveniences);

  void AwaitKey() override;
  void AwaitRetrace() override;
  void Shutdown(const machine::ProgramEnd& end) override;

  // The machine's refresh count when the run ended.
  std::uint64_t FinalRefreshes() const { return final_refreshes_; }
  // The one line to say at the end about where the reading left off, or empty.
  const std::string& ResumeNote() const { return resume_note_; }
  // The signal that ended the run (SIGTERM, SIGHUP, SIGINT), or 0.
  int EndSignal() const { return signals_.EndSignal(); }

 private:
  using Clock = std::chrono::steady_clock;

  // What the keyboard and the window asked for, in the order they asked. Key events
  // reach the machine only while the program waits, one at a time, so that a key
  // that enters the BIOS queue ends a wait for a key with the rest still to come.
  struct Pending {
    enum class Kind : std::uint8_t {
      Press,
      Repeat,  // the typematic's
      Release,
      Click,  // the text cell in `row` and `column`
      Wheel,  // `notches`
      Screenshot,
      Fullscreen,
      Close,
      Text  // a character beyond ASCII typed for the search's prompt, in `text`
    } kind;
    std::uint8_t make_code = 0;
    std::uint8_t character = 0;
    int row = -1, column = -1;
    Button button = Button::Left;
    int notches = 0;
    char32_t text = 0;  // Text: the character; Press: what the layout types, beyond ASCII
  };

  void Present();
  // Speaks what changed on the screen, with --speak.
  void Speak();
  void TakeEvent(const SDL_Event& event);
  bool CloseCard();
  void TakeKey(const SDL_KeyboardEvent& key);
  // The text cell under a point of the window; -1s outside the picture.
  void CellAt(int x, int y, int* row, int* column) const;
  void TakeAllEvents();
  void TakeRepeats(Clock::time_point now);
  void ReleaseAll();
  // The presses and repeats that wait in pending_, in play; none outside it.
  int WaitingPresses() const;
  // Hands pending events to the machine: in a wait for a key until a key is queued,
  // in a wait for the retrace until a tap's release that must wait for the next
  // refresh. Throws ProgramEnd for a closed window.
  void Deliver(bool until_key);
  void RefreshPassed();
  void Press(std::uint8_t make_code, std::uint8_t character);
  void Release(std::uint8_t make_code);
  void Tap(const KeyTap& tap);
  // A key going down: the pager's reader key it stands for, if any, as a tap.
  void PressKey(const Pending& key);
  void ReleaseKey(std::uint8_t make_code);
  // A key for the finder (search, marks) first; whether it took it.
  bool TypeForFinder(const Pending& key);
  // Keys the finder types for the program, a queue's worth; whether any went.
  bool TapBurst();
  void Point(const Pending& event);
  void PassDueRefreshes(Clock::time_point now);
  // Ends the run when one of the ending signals has come.
  void EndOnSignal() const;
  void SaveScreenshot();
  void ShowTitle(const std::string& title, Clock::duration for_how_long);
  void RestoreTitleIfDue(Clock::time_point now);
  // The magazine's name, then the keys of the screen the reader is on.
  std::string_view CurrentHint() const;
  std::string TitleWithHint() const;
  // The next moment something happens without an event: a key repeat or the title's
  // return; nothing when nothing will.
  std::optional<Clock::time_point> NextTimer() const;
  // Until the desktop has something for us, or `until` (never without it).
  void Sleep(std::optional<Clock::time_point> until);

  // Whether the display's connection or the library's queue may hold events that SDL
  // has not read: after a wake that was not a quiet timeout, and after anything that
  // talks to the server and waits for its answer.
  bool desktop_may_have_sent_ = true;

  WindowSignals signals_;
  SdlVideo video_;
  SdlDisplay display_;
  DisplayWait wait_;
  ShownPicture shown_;  // what the window shows now
  RefreshPacer pacer_;
  Typematic typematic_;
  std::deque<Pending> pending_;
  TypingLimit limit_;
  std::vector<SDL_Scancode> held_;  // in the order they went down
  Recorder* record_;
  Conveniences conveniences_;
  ReaderAid aid_;  // search, marks, places and where the reading left off
  std::string resume_note_;
  bool full_screen_ = false;
  bool finder_changed_ = false;  // it took a key since the last present
  bool text_input_ = false;      // SDL's text input is on, for the prompt
  std::string title_;            // the title shown, but for a notice
  std::uint8_t overlaid_[machine::TextScreenBytes] = {};
  std::array<bool, 128> translated_{};  // by make code: went down as a reader key
  HeldCourse course_;
  CardPicture card_;  // F1's, while card_shown_
  bool card_shown_ = false;
  // By make code: pressed since the last refresh. In play such a key's release waits
  // for the next refresh, so that the game, which reads the keyboard once a frame,
  // sees every tap, however late the host came to deliver it.
  std::array<bool, 128> pressed_since_refresh_{};
  std::string_view titled_hint_;  // the hint the title names
  std::uint64_t waits_ = 0;
  bool in_play_ = false;  // the program waits for the retrace, not for a key
  bool needs_present_ = false;
  std::optional<Clock::time_point> title_back_at_;
  std::uint64_t final_refreshes_ = 0;
  std::unique_ptr<Speech> speech_;
  ScreenWords words_;
  bool asked_ = false;  // a key went to the program since the screen was last spoken
};

}  // namespace hosts
