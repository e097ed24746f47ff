// The browser host: the page shows the machine on a canvas and hands over what the
// person does (keys, clicks, the wheel, touches) as events. A wait suspends the
// program (ASYNCIFY) until the page has something for it, so an idle page costs
// nothing; refreshes are paced by the hosts' one refresh clock and shown at the
// browser's animation frames. The session is recorded as the program receives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/conveniences.h"
#include "hosts/common/finder.h"
#include "hosts/common/held_course.h"
#include "hosts/common/key_burst.h"
#include "hosts/common/key_tap.h"
#include "hosts/common/refresh_pacer.h"
#include "hosts/common/screen_words.h"
#include "hosts/common/session_script.h"
#include "hosts/web/canvas_image.h"
#include "machine/display.h"
#include "machine/host.h"
#include "reader_view/reader_view.h"

namespace hosts {

class WebHost : public machine::Host {
 public:
  // `record` outlives the host: the page asks for the script after the run too.
  WebHost(const Conveniences& conveniences, SessionRecord* record);

  void AwaitKey() override;
  void AwaitRetrace() override;
  bool FindFile(const char* name, machine::HostFile* file) override;
  [[noreturn]] void ProgramExited(const machine::ProgramEnd& end) override;

 private:
  using Clock = RefreshPacer::Clock;

  void Present();
  // Tells the screen reader these lines, through the page's live region.
  void Say(const std::vector<std::string>& lines);
  // Hands the page's oldest event to the machine; false when there is none, or when
  // it must wait for a refresh to pass first.
  bool DeliverNextEvent(bool retrace_wait);
  void Press(std::uint8_t make_code, std::uint8_t character);
  void Release(std::uint8_t make_code);
  void Tap(const KeyTap& tap);
  // A key of the keyboard, given to the pager's reader keys first.
  void PressKey(std::uint8_t make_code, machine::Shift shift);
  void ReleaseKey(std::uint8_t make_code);
  // A touch gesture in a paged text: lines or pages (count > 0 down the text), or back.
  void Scroll(int by, int count);
  // Keys the finder types for the program, a queue's worth; whether any went.
  bool TapBurst();
  // The search field's: every article searched, the hits listed on the page.
  void FindInIssue();
  void OpenHit(int index);
  bool ReadArticle(int category, int item, std::vector<std::uint8_t>* bytes);
  void PassDueRefreshes(Clock::time_point now);
  void RefreshPassed();

  Conveniences conveniences_;
  Finder finder_;  // search and marks, and going to the address's place
  KeyBurst burst_;
  bool opened_ = false;
  bool prompt_takes_press_ = false;  // the next press typed the text the prompt took
  std::string shown_hint_;
  std::u32string find_pattern_;      // the search field's, as it comes
  std::vector<IssueHit> page_hits_;  // what it found last
  std::string shown_place_;          // "2.3:41", the address's place while an article is paged
  std::uint8_t overlaid_[machine::TextScreenBytes] = {};
  SessionRecord* record_;
  RefreshPacer pacer_;
  std::uint64_t waits_ = 0;
  CanvasImage canvas_;
  bool touch_;
  // What the page shows beside the picture, sent again only when it changes.
  std::optional<view::Screen> shown_screen_;
  bool text_shown_ = false;  // the text view has the cells
  ScreenWords words_;
  bool asked_ = false;  // a key went to the program since the last words
  // Make codes pressed since the last refresh passed: their release waits for one,
  // so that a press shorter than a frame is still seen by a program that reads the
  // keyboard controller once a frame.
  std::uint8_t pressed_since_refresh_[128] = {};
  // The files fetched so far, each fetched once. A file's bytes stay where they are
  // as the list grows, as the machine expects.
  struct KeptFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<KeptFile> files_;
  // Keys the pager's reader keys stood in for: their releases never reach the program.
  bool translated_[128] = {};
  HeldCourse course_;
  bool card_shown_ = false;  // F1's card is over the picture
};

// What the page's address asks for: "?novga" takes the VGA away, "?exact-keys" the
// reader keys and the pointer, "?no-hints" the hint line.
bool PageWantsVga();
Conveniences PageConveniences();

}  // namespace hosts
