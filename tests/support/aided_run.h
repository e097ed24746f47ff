// The reader in this process with a finder in front of it, as an interactive host
// puts one there: each typed key goes to the finder first, the keys it types for the
// program go in bursts, and what the reader shows is kept at named stops.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hosts/common/finder.h"
#include "reader_view/reader_view.h"

namespace testing_support {

struct AidedStop {
  view::ReaderView reader;
  std::vector<std::uint8_t> screen;  // 4000 bytes
  std::string message;
  std::string prompt;
  std::vector<hosts::CellSpan> highlight;
  // Row `row`'s characters from `column`, `length` cells.
  std::string Text(int row, int column, int length) const;
};

class AidedRun {
 public:
  // Keys typed as text: "\n" is Enter, "\x1b" Esc, "\b" Backspace, and any other
  // character the key that types it (or, beyond ASCII, no PC key at all).
  AidedRun& Type(const std::u32string& text);
  AidedRun& Press(std::uint8_t make_code);
  // What the reader shows once every key so far has been taken.
  AidedRun& Stop(const std::string& label);
  // Runs the reader over the issue in `folder` until the keys run out; the finder
  // reads its articles there too.
  void Run(const std::string& folder, hosts::Finder* finder = nullptr);

  const AidedStop& operator[](const std::string& label) const { return stops_.at(label); }
  // The keys the program received, as a headless script's tokens.
  const std::string& ProgramKeys() const { return program_keys_; }

 private:
  struct Entry {
    hosts::TypedKey key;
    std::string stop;
  };
  std::vector<Entry> entries_;
  std::map<std::string, AidedStop> stops_;
  std::string program_keys_;
  friend class AidedHost;
};

}  // namespace testing_support
