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
  // `wait` counts the program's waits; `refreshes` is the machine's count at the event.
  void Press(std::uint8_t make_code, std::uint8_t character, std::uint64_t refreshes,
             std::uint64_t wait);
  void Release(std::uint8_t make_code, std::uint64_t refreshes, std::uint64_t wait);
  // A comment on its own line at this point of the session.
  void Note(const std::string& text, std::uint64_t refreshes);

  // The script, ending with the refreshes that passed after the last event up to
  // `final_refreshes`.
  std::string Script(std::uint64_t final_refreshes) const;

 private:
  struct Entry {
    enum class Kind : std::uint8_t { Press, Release, Note } kind;
    std::uint8_t make_code;
    std::uint8_t character;
    std::uint64_t refreshes;
    std::uint64_t wait;
    std::string text;
  };
  std::vector<Entry> entries_;
};

}  // namespace hosts
