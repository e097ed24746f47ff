#include "hosts/terminal/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "hosts/common/printable.h"
#include "hosts/terminal/terminal_description.h"
#include "machine/display.h"

namespace hosts {
namespace {

// The keys the description may give a sequence for, by their capability's name: the
// standard ones, the F-keys up to F63 (terminals give the shifted and controlled
// ones as F13 and up), the cursor keys with each modifier number (kUP5 is Ctrl+Up)
// and the keypad's own.
std::vector<std::string> KeyCapabilityNames() {
  std::vector<std::string> names = {
      "kcuu1", "kcud1", "kcub1", "kcuf1", "kri",   "kind",  "khome", "ka1", "kfnd",
      "kend",  "kc1",   "kslt",  "kpp",   "ka3",   "knp",   "kc3",   "kb2", "kbeg",
      "kich1", "kdch1", "kbs",   "kent",  "kcbt",  "ka2",   "kb1",   "kb3", "kc2",
      "kp5",   "kpZRO", "kpDOT", "kpADD", "kpSUB", "kpMUL", "kpDIV",
  };
  for (int n = 1; n <= 63; ++n) names.push_back("kf" + std::to_string(n));
  for (const char* base :
       {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kPRV", "kNXT", "kIC", "kDC"}) {
    names.push_back(base);
    for (char modifier = '2'; modifier <= '8'; ++modifier)
      names.push_back(base + std::string(1, modifier));
  }
  return names;
}

// Keys as they are typed, unechoed; Ctrl+C and Ctrl+\ are keys, as on a PC, while
// Ctrl+Z still stops the program the shell's way unless there is no shell to go back
// to; Enter arrives as the CR the BIOS gives for it, and a line feed written moves
// straight down.
termios ProgramModes(termios modes, bool stop_key) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | IEXTEN | ECHO | ECHONL);
  modes.c_lflag |= ISIG | NOFLSH;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (!stop_key) modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  return modes;
}

constexpr std::size_t ClearingBytes = 64 * 1024;

int PositiveNumber(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 && value < 100'000 ? static_cast<int>(value) : 0;
}

std::string MouseModes(bool on) {
  // The description says how its mouse reports are switched; xterm's plain reports
  // otherwise.
  const std::string modes = description::String("XM");
  const std::string formatted = description::Format(modes, on ? 1 : 0);
  if (!formatted.empty()) return formatted;
  return on ? "\033[?1000h" : "\033[?1000l";
}

}  // namespace

int EscapeDelay() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return 25;
  char* end = nullptr;
  const long delay = std::strtol(value, &end, 10);
  if (*end != '\0' || delay < 0 || delay > 60'000) return 25;
  return static_cast<int>(delay);
}

std::unique_ptr<TerminalSession> TerminalSession::Open(int in_fd, int out_fd, bool mouse,
                                                       bool stop_key, std::string* error) {
  std::unique_ptr<TerminalSession> session(new TerminalSession);
  session->in_fd_ = in_fd;
  session->out_fd_ = out_fd;
  if (!description::Load(out_fd, error)) return nullptr;
  // A screen of 80x25 cells needs a terminal that can put its cursor anywhere.
  if (description::String("cup").empty()) {
    const char* type = std::getenv("TERM");
    *error =
        "kesh: the terminal type '" + Printable(type ? type : "") + "' cannot place its cursor";
    description::Unload();
    return nullptr;
  }
  if (::tcgetattr(in_fd, &session->shell_modes_) != 0) {
    *error = std::string("kesh: cannot set the terminal's modes: ") + std::strerror(errno);
    description::Unload();
    return nullptr;
  }
  session->program_modes_ = ProgramModes(session->shell_modes_, stop_key);
  session->escape_delay_ms_ = EscapeDelay();
  session->FindSize();

  const bool has_colours = description::Number("colors") > 0 &&
                           !description::String("setaf").empty() &&
                           !description::String("setab").empty();
  if (has_colours) {
    const ColourAbilities abilities{
        description::Number("colors"),
        description::Flag("ccc") && !description::String("initc").empty(),
        description::Flag("RGB")};
    session->palette_ = ChoosePalette(abilities);
  }
  // NO_COLOR, when set and not empty, asks every program for no colour of its own.
  if (const char* no_colour = std::getenv("NO_COLOR"); no_colour != nullptr && *no_colour != '\0')
    session->palette_ = Palette::NoColour;
  // Terminals of xterm's kind report the mouse though their description may not say.
  const char* type = std::getenv("TERM");
  session->mouse_ = mouse && (!description::String("kmous").empty() ||
                              (type != nullptr && std::strstr(type, "xterm") != nullptr));
  return session;
}

TerminalSession::~TerminalSession() {
  Leave();
  description::Unload();
}

void TerminalSession::FindSize() {
  winsize size{};
  int lines = 0, columns = 0;
  if (::ioctl(out_fd_, TIOCGWINSZ, &size) == 0 || ::ioctl(in_fd_, TIOCGWINSZ, &size) == 0) {
    lines = size.ws_row;
    columns = size.ws_col;
  }
  // LINES and COLUMNS set by the user stand over what the terminal says, as for
  // other terminal programs.
  if (const int value = PositiveNumber(std::getenv("LINES")); value > 0) lines = value;
  if (const int value = PositiveNumber(std::getenv("COLUMNS")); value > 0) columns = value;
  if (lines <= 0) lines = description::Number("lines");
  if (columns <= 0) columns = description::Number("cols");
  lines_ = lines > 0 ? lines : 24;
  columns_ = columns > 0 ? columns : 80;
}

std::string TerminalSession::RestoreBytes() const {
  // What leaves the terminal unusable comes first: the shell's screen, the cursor and
  // a mouse that types no reports; the colours and the keypad after.
  std::string bytes = description::String("rmcup") + description::String("cnorm");
  if (mouse_) bytes += MouseModes(false);
  bytes += description::String("rmkx") + description::String("sgr0") + description::String("op");
  if (palette_ == Palette::Redefined) bytes += description::String("oc");
  return bytes;
}

std::string TerminalSession::EnteringBytes() const {
  std::string bytes = description::String("smcup");
  bytes += description::Format(description::String("csr"), 0, lines_ - 1);
  bytes += description::String("sgr0") + description::String("rmir") + description::String("smam") +
           description::String("op");
  if (palette_ == Palette::Redefined) {
    const std::string define = description::String("initc");
    for (int dos = 0; dos < 16; ++dos) {
      const std::uint8_t* rgb = machine::TextColours[dos];
      bytes += description::Format(define, TerminalColour(palette_, dos), PaletteComponent(rgb[0]),
                                   PaletteComponent(rgb[1]), PaletteComponent(rgb[2]));
    }
  }
  bytes += description::String("civis");
  if (mouse_) bytes += MouseModes(true);
  if (keypad_) bytes += description::String("smkx");
  return bytes;
}

TerminalStrings TerminalSession::Strings() const {
  using description::String;
  TerminalStrings strings;
  strings.move = String("cup");
  strings.move_column = String("hpa");
  strings.move_row = String("vpa");
  strings.right = String("cuf");
  strings.right_one = String("cuf1");
  strings.erase = String("ech");
  strings.region = String("csr");
  strings.text_up = String("ind");
  strings.text_up_n = String("indn");
  strings.text_down = String("ri");
  strings.text_down_n = String("rin");
  strings.plain = String("sgr0");
  strings.plain_pair = String("op");
  strings.bold = String("bold");
  strings.reverse = String("rev");
  strings.foreground = String("setaf");
  strings.background = String("setab");
  strings.repeat = String("rep");
  strings.auto_margins = description::Flag("am");
  strings.wrap_at_next = description::Flag("xenl");
  strings.erase_in_colour = description::Flag("bce");
  return strings;
}

std::string TerminalSession::Enter() {
  if (held_) return {};
  ::tcsetattr(in_fd_, TCSADRAIN, &program_modes_);
  held_ = true;
  return EnteringBytes();
}

std::string TerminalSession::Clear() {
  std::string bytes = Enter();
  // Blanks in the terminal's own colours, which the cell writer takes the cleared
  // screen to be in.
  bytes += description::String("sgr0") + description::String("op");
  if (const std::string clear = description::String("clear"); !clear.empty()) return bytes + clear;
  const std::string home = description::Format(description::String("cup"), 0, 0);
  if (const std::string rest = description::String("ed"); !rest.empty()) return bytes + home + rest;
  // Without either, every row is cleared to its end, or written over with blanks to
  // its last cell, but for the screen's last cell where that would scroll it.
  const std::string to_end = description::String("el");
  const bool wraps_at_once = description::Flag("am") && !description::Flag("xenl");
  for (int row = 0; row < lines_; ++row) {
    bytes += description::Format(description::String("cup"), row, 0);
    if (!to_end.empty()) {
      bytes += to_end;
      continue;
    }
    const int blanks = row == lines_ - 1 && wraps_at_once ? columns_ - 1 : columns_;
    bytes.append(static_cast<std::size_t>(blanks), ' ');
    // A terminal may claim any size: what is cleared so far goes out before it grows
    // past a bound.
    if (bytes.size() > ClearingBytes) Write(std::exchange(bytes, {}));
  }
  return bytes + home;
}

void TerminalSession::Leave() {
  if (!held_) return;
  Write(RestoreBytes());
  ::tcsetattr(in_fd_, TCSADRAIN, &shell_modes_);
  held_ = false;
}

void WriteWhole(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Another program on this terminal left it not blocking: the rest goes out
      // when the terminal has room for it, not never.
      pollfd out{fd, POLLOUT, 0};
      if (::poll(&out, 1, -1) < 0 && errno != EINTR) return;
      continue;
    }
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void TerminalSession::Write(const std::string& bytes) {
  WriteWhole(out_fd_, bytes);
}

void TerminalSession::ReadKeys() {
  std::vector<KeySequence> sequences;
  for (std::string& name : KeyCapabilityNames()) {
    std::string bytes = description::String(name.c_str());
    if (!bytes.empty()) sequences.push_back({std::move(bytes), std::move(name)});
  }
  reader_.Recognise(std::move(sequences));
  if (mouse_) {
    const std::string prefix = description::String("kmous");
    reader_.ReadMouse(prefix.empty() ? "\033[M" : prefix);
  }
}

void TerminalSession::ReadBytes() {
  reader_.Recognise({});
  reader_.ReadMouse({});
  std::string bytes;
  if (keypad_) bytes += description::String("rmkx");
  // Mouse reports would come in among the keys, as bytes no one reads.
  if (mouse_) bytes += MouseModes(false);
  keypad_ = false;
  mouse_ = false;
  if (held_) Write(bytes);
}

void TerminalSession::Unread(const std::string& bytes) {
  reader_.Unread(bytes);
}

bool TerminalSession::Fill(int timeout_ms) {
  return reader_.FeedFrom(in_fd_, timeout_ms);
}

std::optional<TerminalInput> TerminalSession::Read() {
  return reader_.NextFrom(in_fd_, escape_delay_ms_);
}

const MouseReport& TerminalSession::Mouse() const {
  return reader_.Mouse();
}

std::string TerminalSession::AvailableBytes() {
  // As much as a flood can bring in a refresh, and no more before the picture goes on.
  for (int reads = 0; reads < 64 && Fill(0); ++reads) {
  }
  return reader_.ReleaseBytes();
}

std::string TerminalSession::KeyName(std::uint32_t code) const {
  return reader_.KeyName(code);
}

}  // namespace hosts
