// --record: the session as a headless script that replays it exactly. Each key event
// is kept with the wait it reached the machine in and the refreshes that had passed
// before it; the script puts the same events between the same refreshes, so the
// headless host, which runs tokens only while the program waits, hands them to the
// same waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosts {

// The most refreshes one frames:N token of a script may pass.
constexpr std::uint32_t MaxFramesPerToken = 10000000;

class SessionRecord {
 public:
  SessionRecord();

  // `wait` counts the program's waits; `refreshes` is the machine's count at the event.
  void Press(std::uint8_t make_code, std::uint8_t character, std::uint64_t refreshes,
             std::uint64_t wait);
  void Release(std::uint8_t make_code, std::uint64_t refreshes, std::uint64_t wait);
  // A comment on its own line at this point of the session.
  void Note(const std::string& text, std::uint64_t refreshes);

  // The script, ending with the refreshes that passed after the last event up to
  // `final_refreshes`.
  std::string Script(std::uint64_t final_refreshes) const;

  // The script in pieces as the session goes, for a file that holds the session so
  // far: the text that nothing to come can change once the program is in wait `wait`
  // with `refreshes` passed. Each piece follows the one before; TakeRest gives the
  // last. Refreshes split over two pieces replay as one run of them.
  std::string TakeSettled(std::uint64_t wait, std::uint64_t refreshes);
  std::string TakeRest(std::uint64_t final_refreshes);

 private:
  struct Entry {
    enum class Kind : std::uint8_t { Press, Release, Note } kind;
    std::uint8_t make_code;
    std::uint8_t character;
    std::uint64_t refreshes;
    std::uint64_t wait;
    std::string text;
  };

  // Lines of a dozen tokens or so, so that the file reads.
  class Writer {
   public:
    void Token(const std::string& token);
    void Frames(std::uint64_t count);
    void Comment(const std::string& text);
    void EndLine();
    std::string Take() {
      std::string text;
      text.swap(text_);
      return text;
    }

   private:
    std::string text_;
    int on_line_ = 0;
  };

  // Writes entries from `next` up to `end`, the refreshes before them from
  // `refreshes` on; both move past what was written.
  void WriteEntries(Writer& out, std::size_t& next, std::size_t end,
                    std::uint64_t& refreshes) const;
  // Whether entry `i` can be written while the program is in wait `wait`: a press
  // may still turn into a tap with a release in its own wait.
  bool Settled(std::size_t i, std::uint64_t wait) const;

  std::vector<Entry> entries_;
  Writer taken_;  // the pieces given so far
  std::size_t taken_entries_ = 0;
  std::uint64_t taken_refreshes_ = 0;
};

}  // namespace hosts
