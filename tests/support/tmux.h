// Runs programs in a tmux session of their own, with a private server, and reads back
// what the pane shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// One cell of a captured pane. Colours: -1 the default, 0-255 an indexed colour,
// 0x1000000 + RGB a direct one.
struct PaneCell {
  std::string glyph;  // UTF-8
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
};
using PaneScreen = std::vector<std::vector<PaneCell>>;

// What `capture-pane -p -e -N` prints, as cells.
PaneScreen ParseCapture(const std::string& capture);

class TmuxSession {
 public:
  // Whether tmux can be run here.
  static bool Available();

  // A detached session of `width` x `height` running an interactive bash with no
  // start-up files and a plain prompt.
  TmuxSession(int width, int height);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // A tmux command against this session's server; its standard output.
  std::string Tmux(std::vector<std::string> args) const;

  void SendKeys(const std::vector<std::string>& keys) const;  // tmux key names
  void Type(const std::string& line) const;                   // literally, then Enter
  void SendBytes(const std::string& bytes) const;             // as they are
  PaneScreen Screen() const;
  std::string Text() const;                             // the pane's characters, no colours
  std::string Format(const std::string& format) const;  // display-message -p, newline removed
  void Resize(int width, int height) const;

 private:
  std::string name_;
};

// Tries `done` up to `tries` times, 20 ms apart, until it holds; whether it did.
bool Eventually(const std::function<bool()>& done, int tries = 250);

}  // namespace testing_support
