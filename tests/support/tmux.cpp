/*
 * Drives a real terminal for tests: it starts a shell in a detached tmux session, sends it keys
 * and turns the captured pane into cells. A session object keeps only its name; Tmux() puts that
 * name in front of each command and runs it as a process of its own through Capture. ParseCapture
 * walks the captured text and leaves colours and attributes to ApplySgr. A key sent is not yet a
 * key handled, so a test should wait for its effect with Eventually.
 */
#include "support/tmux.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "support/process.h"

namespace testing_support {
namespace {

// Runs argv, returning its standard output; the exit status through `status`. The
// session's server is named on the command line, never inherited from a tmux the
// tests may run in.
std::string Capture(const std::vector<std::string>& args, int* status) {
  ProcessRun run;
  run.argv = args;
  run.unset_env = {"TMUX"};
  ProcessResult result = RunProcess(run);
  if (status != nullptr) *status = result.status;
  return result.out;
}

// An empty parameter, as before the semicolon in "ESC[;1m", stands for 0.
int ParseNumber(const std::string& text) {
  return text.empty() ? 0 : std::stoi(text);
}

// Applies the codes from left to right on top of what the pen already has: "1;31" sets bold, then
// foreground 1.
void ApplySgr(const std::string& params, PaneCell* pen) {
  std::vector<int> codes;
  std::string part;
  std::istringstream in(params);
  while (std::getline(in, part, ';')) codes.push_back(ParseNumber(part));
  // "ESC[m" has no parameters and means a reset, like "ESC[0m".
  if (codes.empty()) codes.push_back(0);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      *pen = PaneCell{};
    } else if (code == 1) {
      pen->bold = true;
    } else if (code == 22) {
      pen->bold = false;
    } else if (code == 7) {
      pen->reverse = true;
    } else if (code == 27) {
      pen->reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen->foreground = code - 30;
    } else if (code >= 40 && code <= 47) {
      pen->background = code - 40;
    } else if (code >= 90 && code <= 97) {
      // The bright colours follow the first eight: 91 becomes 9.
      pen->foreground = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      pen->background = code - 100 + 8;
    } else if (code == 39) {
      pen->foreground = -1;
    } else if (code == 49) {
      pen->background = -1;
    } else if ((code == 38 || code == 48) && i + 1 < codes.size()) {
      // 38 and 48 take the codes after them as arguments: "38;5;196" gives 196, "38;2;255;0;0"
      // gives 1FF0000h. `i` has to skip these, or the 5 and 2 and the values behind them would be
      // read as attributes. An incomplete form gives the default colour.
      int colour = -1;
      if (codes[i + 1] == 5 && i + 2 < codes.size()) {
        colour = codes[i + 2];
        i += 2;
      } else if (codes[i + 1] == 2 && i + 4 < codes.size()) {
        colour = 0x1000000 | (codes[i + 2] << 16) | (codes[i + 3] << 8) | codes[i + 4];
        i += 4;
      }
      (code == 38 ? pen->foreground : pen->background) = colour;
    }
  }
}

}  // namespace

PaneScreen ParseCapture(const std::string& capture) {
  PaneScreen screen(1);
  // The pen lives outside the rows, since attributes run on across a line feed.
  PaneCell pen;
  for (std::size_t i = 0; i < capture.size();) {
    const unsigned char byte = static_cast<unsigned char>(capture[i]);
    if (byte == '\n') {
      screen.emplace_back();
      ++i;
    } else if (byte == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
      if (end < capture.size() && capture[end] == 'm')
        ApplySgr(capture.substr(i + 2, end - i - 2), &pen);
      // Sequences other than 'm' are skipped. One cut off by the end of the text puts `i` past the
      // end, which stops the loop.
      i = end + 1;
    } else {
      // The lead byte tells the length: E2h starts three bytes. Each code point becomes one cell,
      // whatever its width on screen.
      std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      PaneCell cell = pen;
      cell.glyph = capture.substr(i, length);
      screen.back().push_back(cell);
      i += length;
    }
  }
  // The line feed after the last row has opened an empty one; an empty capture gives no rows at
  // all.
  if (screen.back().empty()) screen.pop_back();
  return screen;
}

bool TmuxSession::Available() {
  int status = -1;
  Capture({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxSession::TmuxSession(int width, int height) {
  static std::atomic<int> sessions{0};
  // The process id keeps test programs running side by side apart, the counter the sessions within
  // one.
  name_ = "kesh-test-" + std::to_string(::getpid()) + "-" + std::to_string(sessions++);
  Tmux({"-f", "/dev/null", "new-session", "-d", "-s", name_, "-x", std::to_string(width), "-y",
        std::to_string(height),
        "env -u ESCDELAY TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' "
        "HISTFILE=/dev/null "
        "bash --norc --noprofile -i"});
}

TmuxSession::~TmuxSession() {
  // The path must be asked for while the server still runs to answer.
  std::string socket = Tmux({"display-message", "-p", "#{socket_path}"});
  if (!socket.empty() && socket.back() == '\n') socket.pop_back();
  Tmux({"kill-server"});
  // The server leaves its socket behind.
  if (!socket.empty()) ::unlink(socket.c_str());
}

std::string TmuxSession::Tmux(std::vector<std::string> args) const {
  args.insert(args.begin(), {"tmux", "-L", name_});
  return Capture(args, nullptr);
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args = {"send-keys", "-t", name_};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::SendBytes(const std::string& bytes) const {
  std::vector<std::string> args = {"send-keys", "-t", name_, "-H"};
  for (unsigned char byte : bytes) {
    static const char Hex[] = "0123456789abcdef";
    // -H takes each byte as two hex digits, so 1Bh goes as "1b".
    args.push_back(std::string{Hex[byte >> 4], Hex[byte & 15]});
  }
  Tmux(args);
}

void TmuxSession::Type(const std::string& line) const {
  // With -l a line that happens to be a key name is typed out, not pressed, which is why Enter
  // needs its own call.
  Tmux({"send-keys", "-t", name_, "-l", line});
  Tmux({"send-keys", "-t", name_, "Enter"});
}

PaneScreen TmuxSession::Screen() const {
  // -e keeps the colours as escape sequences and -N the spaces at the ends of rows.
  return ParseCapture(Tmux({"capture-pane", "-t", name_, "-p", "-e", "-N"}));
}

std::string TmuxSession::Text() const {
  return Tmux({"capture-pane", "-t", name_, "-p"});
}

std::string TmuxSession::Format(const std::string& format) const {
  std::string text = Tmux({"display-message", "-t", name_, "-p", format});
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void TmuxSession::Resize(int width, int height) const {
  Tmux({"resize-window", "-t", name_, "-x", std::to_string(width), "-y", std::to_string(height)});
}

bool Eventually(const std::function<bool()>& done, int tries) {
  for (int i = 0; i < tries; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One more look after the last pause. The default of 250 tries waits about five seconds.
  return done();
}

}  // namespace testing_support
