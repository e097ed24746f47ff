// --record in the window and the terminal: the keys the program received, written to
// the record's file as the session goes, at every wait for a key and every two seconds
// while the program paces itself by the retrace, and finished at the end however it
// comes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "hosts/common/session_file.h"
#include "hosts/common/session_script.h"

namespace hosts {

class Recorder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto FlushPeriod = std::chrono::seconds(2);

  bool Open(const std::string& path, std::string* error) { return file_.Open(path, error); }
  bool IsOpen() const { return file_.IsOpen(); }

  void Press(std::uint8_t make_code, std::uint8_t character, std::uint64_t refreshes,
             std::uint64_t wait) {
    record_.Press(make_code, character, refreshes, wait);
  }
  void Release(std::uint8_t make_code, std::uint64_t refreshes, std::uint64_t wait) {
    record_.Release(make_code, refreshes, wait);
  }
  void Note(const std::string& text, std::uint64_t refreshes) { record_.Note(text, refreshes); }

  // Writes what the session holds by now, the program being in wait `wait`; or only
  // once a flush period has passed since the last.
  void Flush(std::uint64_t wait, std::uint64_t refreshes, Clock::time_point now);
  void FlushIfDue(std::uint64_t wait, std::uint64_t refreshes, Clock::time_point now) {
    if (now - flushed_at_ >= FlushPeriod) Flush(wait, refreshes, now);
  }

  // The rest, up to `final_refreshes`, and the file in its place; false with a
  // one-line reason. Later calls do nothing.
  bool Finish(std::uint64_t final_refreshes, std::string* error);
  // The session never started: nothing is kept.
  void Abandon() { file_.Abandon(); }

 private:
  SessionRecord record_;
  SessionFile file_;
  Clock::time_point flushed_at_{};
};

}  // namespace hosts
