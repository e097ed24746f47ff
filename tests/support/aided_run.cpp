/*
 * Replays a list of typed keys and named stops to the reader, running in this process, with an
 * optional finder in between. Type, Press and Stop only add entries; Run then starts the program
 * with an AidedHost, which takes the entries one by one whenever the program waits for a key. Taps
 * that reach the program are noted as tokens, and each stop stores a copy of the screen and of the
 * finder's state under its label.
 */
#include "support/aided_run.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include "app/run_program.h"
#include "hosts/common/key_burst.h"
#include "hosts/common/key_names.h"
#include "machine/host.h"

namespace testing_support {

class AidedHost : public machine::Host {
 public:
  AidedHost(AidedRun* run, hosts::Finder* finder) : run_(run), finder_(finder) {}

  // Returns only once taps have been sent. Keys the finder has waiting go first, so a stop or a
  // new typed key is not taken until they are used up.
  void AwaitKey() override {
    if (finder_ && !burst_.Pending()) burst_.Add(finder_->Keys(view::Current()));
    if (burst_.TapSome([this](const hosts::KeyTap& tap) { Tap(tap); })) return;
    for (;;) {
      // Running out of entries is the normal end: the exception unwinds the program from inside
      // its wait for a key.
      if (next_ >= run_->entries_.size()) throw machine::ProgramEnd{1, false};
      const AidedRun::Entry& entry = run_->entries_[next_++];
      if (!entry.stop.empty()) {
        Keep(entry.stop);
        continue;
      }
      if (finder_ && finder_->Type(view::Current(), entry.key)) {
        burst_.Add(finder_->Keys(view::Current()));
        if (burst_.TapSome([this](const hosts::KeyTap& tap) { Tap(tap); })) return;
        continue;
      }
      // A key the finder left alone and no PC key can type, such as a letter beyond ASCII, has
      // nothing to send.
      if (entry.key.make_code == 0) continue;
      std::uint8_t character = 0;
      if (entry.key.character != 0 && entry.key.character < 0x80)
        character = static_cast<std::uint8_t>(entry.key.character);
      if (character == 0)
        character = machine::BiosCharacter(entry.key.make_code, machine::Shift::None);
      Tap({entry.key.make_code, character});
      return;
    }
  }
  void AwaitRetrace() override { machine::RefreshPassed(); }

 private:
  void Tap(const hosts::KeyTap& tap) {
    machine::KeyPress(tap.make_code, tap.character);
    machine::KeyRelease(tap.make_code);
    run_->program_keys_ += hosts::KeyToken(tap.make_code, tap.character) + " ";
  }
  void Keep(const std::string& label) {
    AidedStop stop;
    stop.reader = view::Current();
    stop.screen.assign(machine::TextScreen, machine::TextScreen + machine::TextScreenBytes);
    if (finder_) {
      stop.message = finder_->Message();
      stop.prompt = finder_->Prompt();
      stop.highlight = finder_->Highlight(stop.reader);
    }
    run_->stops_[label] = stop;
  }

  AidedRun* run_;
  hosts::Finder* finder_;
  hosts::KeyBurst burst_;
  std::size_t next_ = 0;
};

std::string AidedStop::Text(int row, int column, int length) const {
  std::string text;
  // A row is 160 bytes, two a cell with the character first, so row 2, column 5 is at 330.
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(screen[static_cast<std::size_t>(160 * row + 2 * (column + i))]);
  return text;
}

AidedRun& AidedRun::Type(const std::u32string& text) {
  for (char32_t ch : text) {
    hosts::TypedKey key{0, ch};
    if (ch == U'\n') {
      key = {machine::scan::Enter, U'\r'};
    } else if (ch == U'\x1b') {
      key = {machine::scan::Esc, U'\x1b'};
    } else if (ch == U'\b') {
      key = {machine::scan::Backspace, U'\b'};
    } else if (ch < 0x80) {
      machine::Shift shift;
      machine::KeyTyping(static_cast<std::uint8_t>(ch), &key.make_code, &shift);
    }
    // Beyond ASCII the make code stays 0, so only a finder can use the key.
    entries_.push_back({key, {}});
  }
  return *this;
}

AidedRun& AidedRun::Press(std::uint8_t make_code) {
  entries_.push_back({{make_code, 0}, {}});
  return *this;
}

AidedRun& AidedRun::Stop(const std::string& label) {
  entries_.push_back({{0, 0}, label});
  return *this;
}

void AidedRun::Run(const std::string& folder, hosts::Finder* finder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  AidedHost host(this, finder);
  app::RunProgram(host, true);
  std::filesystem::current_path(previous);
}

}  // namespace testing_support
