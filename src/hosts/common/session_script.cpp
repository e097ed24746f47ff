/*
 * Keeps key events and notes in a list and turns them into script text, with the refreshes between
 * events written as differences of their counts. Script renders the whole list afresh with a
 * writer of its own. TakeSettled and TakeRest share one writer and a position in the list, so
 * their pieces joined in call order form one script, and TakeRest has to come last.
 */
#include "hosts/common/session_script.h"

#include "hosts/common/key_names.h"
#include "machine/host.h"

namespace hosts {
namespace {

constexpr int TokensPerLine = 12;
constexpr const char* Heading =
    "A recorded kesh session; replay it with: kesh --headless --script FILE";

}  // namespace

void SessionRecord::Writer::Token(const std::string& token) {
  if (on_line_ == TokensPerLine) EndLine();
  // The count on the line outlives Take, so a piece may begin with the space that parts it from
  // the piece before.
  text_ += on_line_ ? " " : "";
  text_ += token;
  ++on_line_;
}

// Splits a long run to keep within what the parser accepts: 25,000,000 becomes 10,000,000 twice
// and then 5,000,000. A count of 0 writes nothing.
void SessionRecord::Writer::Frames(std::uint64_t count) {
  while (count > 0) {
    const std::uint64_t n = count < MaxFramesPerToken ? count : MaxFramesPerToken;
    Token("frames:" + std::to_string(n));
    count -= n;
  }
}

// Ends a line in progress first, so the comment stands on a line of its own.
void SessionRecord::Writer::Comment(const std::string& text) {
  EndLine();
  text_ += "# " + text + "\n";
}

void SessionRecord::Writer::EndLine() {
  if (on_line_ != 0) text_ += "\n";
  on_line_ = 0;
}

SessionRecord::SessionRecord() {
  taken_.Comment(Heading);
}

// Events have to arrive with refresh counts that never fall, because WriteEntries subtracts
// neighbouring counts as unsigned numbers.
void SessionRecord::Press(std::uint8_t make_code, std::uint8_t character, std::uint64_t refreshes,
                          std::uint64_t wait) {
  entries_.push_back({Entry::Kind::Press, make_code, character, refreshes, wait, {}});
}

void SessionRecord::Release(std::uint8_t make_code, std::uint64_t refreshes, std::uint64_t wait) {
  entries_.push_back({Entry::Kind::Release, make_code, 0, refreshes, wait, {}});
}

void SessionRecord::Note(const std::string& text, std::uint64_t refreshes) {
  entries_.push_back({Entry::Kind::Note, 0, 0, refreshes, 0, text});
}

void SessionRecord::WriteEntries(Writer& out, std::size_t& next, std::size_t end,
                                 std::uint64_t& refreshes) const {
  while (next < end) {
    const Entry& entry = entries_[next++];
    // With 100 refreshes written and an entry at 130, frames:30 goes out ahead of the entry.
    out.Frames(entry.refreshes - refreshes);
    refreshes = entry.refreshes;
    switch (entry.kind) {
      case Entry::Kind::Note:
        out.Comment(entry.text);
        break;
      case Entry::Kind::Press: {
        // A press and its release in one wait, with no refresh between, are a tap:
        // the headless host applies both halves of a tap in the same wait.
        const bool tap = next < entries_.size() && entries_[next].kind == Entry::Kind::Release &&
                         entries_[next].make_code == entry.make_code &&
                         entries_[next].wait == entry.wait &&
                         entries_[next].refreshes == entry.refreshes;
        const std::string key = KeyToken(entry.make_code, entry.character);
        if (tap) {
          out.Token(key);
          // The release is part of the tap, so it is stepped over here. A note between the two
          // halves would make them down: and up: tokens instead.
          ++next;
        } else {
          out.Token("down:" + key);
        }
        break;
      }
      case Entry::Kind::Release:
        out.Token("up:" + KeyName(entry.make_code));
        break;
    }
  }
}

std::string SessionRecord::Script(std::uint64_t final_refreshes) const {
  Writer out;
  out.Comment(Heading);
  std::size_t next = 0;
  std::uint64_t refreshes = 0;
  WriteEntries(out, next, entries_.size(), refreshes);
  out.Frames(final_refreshes - refreshes);
  out.EndLine();
  return out.Take();
}

// Only the last entry can be unsettled, and only if it is a press in the current wait. Anything
// after it, or a later wait, decides whether it is a tap.
bool SessionRecord::Settled(std::size_t i, std::uint64_t wait) const {
  const Entry& entry = entries_[i];
  return entry.kind != Entry::Kind::Press || i + 1 < entries_.size() || entry.wait < wait;
}

std::string SessionRecord::TakeSettled(std::uint64_t wait, std::uint64_t refreshes) {
  std::size_t end = taken_entries_;
  while (end < entries_.size() && Settled(end, wait)) ++end;
  WriteEntries(taken_, taken_entries_, end, taken_refreshes_);
  // The refreshes up to the press held back, or up to now, are the session's already.
  const std::uint64_t until =
      taken_entries_ < entries_.size() ? entries_[taken_entries_].refreshes : refreshes;
  // Say 100 refreshes are written and a press at 130 is held back: frames:30 goes out now, and the
  // press later adds no frames of its own.
  if (until > taken_refreshes_) {
    taken_.Frames(until - taken_refreshes_);
    taken_refreshes_ = until;
  }
  return taken_.Take();
}

std::string SessionRecord::TakeRest(std::uint64_t final_refreshes) {
  // Nothing more can follow, so a press still held back is written now, as a tap if its release
  // has come.
  WriteEntries(taken_, taken_entries_, entries_.size(), taken_refreshes_);
  if (final_refreshes > taken_refreshes_) taken_.Frames(final_refreshes - taken_refreshes_);
  taken_refreshes_ = final_refreshes;
  taken_.EndLine();
  return taken_.Take();
}

}  // namespace hosts
