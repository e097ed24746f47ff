// What a keyboard host adds to the reading, the same in each: search, marks and
// places (the finder), the keys it types for the program a queue's worth at a time,
// the place given at start, and where the reading of the folder left off (kept
// between runs unless --fresh or --exact-keys).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hosts/common/conveniences.h"
#include "hosts/common/finder.h"
#include "hosts/common/key_burst.h"
#include "hosts/common/key_tap.h"
#include "hosts/files/resume_file.h"

namespace hosts {

class ReaderAid {
 public:
  // The finder reads the articles of the issue folder the reader runs in.
  ReaderAid();

  // What the run asks for: the reader keys, the place to start at, and whether the
  // folder's reading is kept.
  void Use(const Conveniences& conveniences);

  Finder& GetFinder() { return finder_; }
  const Finder& GetFinder() const { return finder_; }

  // A typed key for the finder; true when it took it, its keys for the program then
  // waiting. Nothing is taken without the reader keys.
  bool Type(std::uint8_t make_code, char32_t character);
  bool Pending() const { return burst_.Pending(); }
  // At a wait for a key: follows the reading, sets out for the start's place at the
  // first, and taps the next of the keys that wait with `tap`; false for none.
  bool TapSome(const std::function<void(const KeyTap&)>& tap);
  // At the end: keeps where the reading left off. The one line to say, or empty.
  std::string Finish();

 private:
  Finder finder_;
  KeyBurst burst_;
  std::unique_ptr<ResumeKeeper> resume_;
  bool reader_keys_ = true;
  StartPlace open_;
  bool opened_ = false;  // the place to start at has been set out for
};

}  // namespace hosts
