#include "hosts/terminal/curses_session.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "hosts/common/printable.h"
#include "machine/display.h"

// After the standard headers: curses defines macros with common names.
#include <curses.h>
#include <term.h>

namespace hosts {
namespace {

// The glyphs are Unicode; a terminal today takes UTF-8 even where the locale was left
// unset, as it often is over SSH. Only the characters' category matters to curses:
// the others are not loaded.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Ctrl+C and Ctrl+\ are keys, as on a PC, while Ctrl+Z still stops the program the
// shell's way; Enter arrives as the CR the BIOS gives for it.
void SetKeyModes(int fd) {
  termios modes;
  if (::tcgetattr(fd, &modes) != 0) return;
  modes.c_lflag |= ISIG;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  ::tcsetattr(fd, TCSADRAIN, &modes);
}

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

}  // namespace

std::unique_ptr<CursesSession> CursesSession::Open(int in_fd, int out_fd, bool mouse,
                                                   std::string* error) {
  std::unique_ptr<CursesSession> session(new CursesSession);
  session->previous_locale_ = std::setlocale(LC_CTYPE, nullptr);
  UseUtf8Locale();
  const int in_copy = ::dup(in_fd), out_copy = ::dup(out_fd);
  session->in_ = in_copy >= 0 ? ::fdopen(in_copy, "r") : nullptr;
  session->out_ = out_copy >= 0 ? ::fdopen(out_copy, "w") : nullptr;
  if (session->in_ == nullptr || session->out_ == nullptr) {
    if (session->in_ == nullptr && in_copy >= 0) ::close(in_copy);
    if (session->out_ == nullptr && out_copy >= 0) ::close(out_copy);
    *error = "kesh: cannot open the terminal";
    return nullptr;
  }
  session->screen_ = newterm(nullptr, session->out_, session->in_);
  if (session->screen_ == nullptr) {
    const char* type = std::getenv("TERM");
    *error = "kesh: cannot use the terminal type '" + Printable(type ? type : "") + "'";
    return nullptr;
  }
  // A screen of 80x25 cells needs a terminal that can put its cursor anywhere.
  const char* move = tigetstr(const_cast<char*>("cup"));
  if (move == nullptr || move == reinterpret_cast<char*>(-1)) {
    const char* type = std::getenv("TERM");
    *error =
        "kesh: the terminal type '" + Printable(type ? type : "") + "' cannot place its cursor";
    return nullptr;
  }
  // Esc alone is known once this long has passed with no more bytes; the user's own
  // ESCDELAY stands.
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  // Input waiting never cuts an update short: the terminal's answers may be on their
  // way while the first screen goes out.
  typeahead(-1);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Curses never puts the cursor anywhere after an update: it is hidden.
  leaveok(stdscr, TRUE);
  leaveok(newscr, TRUE);
  // Keys are read through a pad, which curses never refreshes on its own: the cells
  // are ours to write.
  session->input_ = newpad(1, 1);
  if (session->input_ == nullptr) {
    *error = "kesh: cannot read the terminal's keys";
    return nullptr;
  }
  nodelay(session->input_, TRUE);
  // Curses sends what it has at each of the calls below that changes a mode; the
  // colours go first, to go out with them rather than on their own.
  if (has_colors() && start_color() == OK) {
    const ColourAbilities abilities{COLORS, can_change_color() == TRUE, tigetflag("RGB") > 0};
    session->palette_ = ChoosePalette(abilities);
    if (session->palette_ == Palette::Redefined) {
      for (int dos = 0; dos < 16; ++dos) {
        const std::uint8_t* rgb = machine::TextColours[dos];
        init_color(static_cast<short>(TerminalColour(session->palette_, dos)),
                   CursesComponent(rgb[0]), CursesComponent(rgb[1]), CursesComponent(rgb[2]));
      }
    }
  }
  curs_set(0);
  if (mouse) {
    // Presses alone, at once: a click acts when the button goes down.
    mouseinterval(0);
    session->mouse_ = mousemask(BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED |
                                    BUTTON4_PRESSED | BUTTON5_PRESSED,
                                nullptr) != 0;
  }
  SetKeyModes(in_copy);
  def_prog_mode();

  return session;
}

CursesSession::~CursesSession() {
  if (input_ != nullptr) delwin(input_);
  if (screen_ != nullptr) {
    endwin();
    delscreen(screen_);
  }
  if (in_ != nullptr) std::fclose(in_);
  if (out_ != nullptr) std::fclose(out_);
  std::setlocale(LC_CTYPE, previous_locale_.c_str());
}

std::string CursesSession::RestoreBytes() const {
  std::string bytes = Capability("sgr0") + Capability("op");
  if (palette_ == Palette::Redefined) bytes += Capability("oc");
  if (mouse_) {
    // The terminal's description says how its mouse reports are switched; xterm's
    // plain reports otherwise, as curses does.
    const std::string modes = Capability("XM");
    const char* off = modes.empty() ? nullptr : tiparm(modes.c_str(), 0);
    bytes += off != nullptr ? off : "\033[?1000l";
  }
  return bytes + Capability("cnorm") + Capability("rmkx") + Capability("rmcup");
}

TerminalStrings CursesSession::Strings() const {
  TerminalStrings strings;
  strings.move = Capability("cup");
  strings.move_column = Capability("hpa");
  strings.move_row = Capability("vpa");
  strings.right = Capability("cuf");
  strings.right_one = Capability("cuf1");
  strings.erase = Capability("ech");
  strings.region = Capability("csr");
  strings.text_up = Capability("ind");
  strings.text_up_n = Capability("indn");
  strings.text_down = Capability("ri");
  strings.text_down_n = Capability("rin");
  strings.plain = Capability("sgr0");
  strings.plain_pair = Capability("op");
  strings.bold = Capability("bold");
  strings.reverse = Capability("rev");
  strings.foreground = Capability("setaf");
  strings.background = Capability("setab");
  strings.repeat = Capability("rep");
  strings.auto_margins = tigetflag("am") > 0;
  strings.wrap_at_next = tigetflag("xenl") > 0;
  strings.erase_in_colour = tigetflag("bce") > 0;
  return strings;
}

std::string CursesSession::Clear() {
  const std::string clear = Capability("clear");
  if (clear.empty()) {
    clearok(curscr, TRUE);
    doupdate();
    return {};
  }
  // What curses still has to send goes first (after a stop, the terminal taken
  // back); the clear is ours, in the terminal's own colours, where curses would go
  // over every cell of its own idea of the screen to make it.
  clearok(curscr, FALSE);
  clearok(newscr, FALSE);
  doupdate();
  return Capability("sgr0") + Capability("op") + clear;
}

void CursesSession::Leave() {
  endwin();
  std::fflush(out_);
}

void CursesSession::Write(const std::string& bytes) {
  std::fflush(out_);
  const int fd = fileno(out_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void CursesSession::ReadKeys() {
  keypad(input_, TRUE);
}

void CursesSession::ReadBytes() {
  keypad(input_, FALSE);
  // Mouse reports would come in among the keys, as bytes no one reads.
  if (mouse_) mousemask(0, nullptr);
  mouse_ = false;
}

void CursesSession::Unread(const std::string& bytes) {
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte)
    ungetch(static_cast<unsigned char>(*byte));
}

std::optional<TerminalInput> CursesSession::Read() {
  wint_t ch = 0;
  const int kind = wget_wch(input_, &ch);
  if (kind == ERR) return std::nullopt;
  return TerminalInput{kind == KEY_CODE_YES, static_cast<std::uint32_t>(ch)};
}

bool CursesSession::IsResize(const TerminalInput& input) {
  return input.key_code && input.value == KEY_RESIZE;
}

bool CursesSession::IsMouse(const TerminalInput& input) {
  return input.key_code && input.value == KEY_MOUSE;
}

std::optional<CursesSession::MouseReport> CursesSession::Mouse() {
  MEVENT event{};
  if (getmouse(&event) != OK) return std::nullopt;
  using What = MouseReport::What;
  const What what = (event.bstate & BUTTON1_PRESSED)   ? What::Left
                    : (event.bstate & BUTTON2_PRESSED) ? What::Middle
                    : (event.bstate & BUTTON3_PRESSED) ? What::Right
                    : (event.bstate & BUTTON4_PRESSED) ? What::WheelUp
                    : (event.bstate & BUTTON5_PRESSED) ? What::WheelDown
                                                       : What::Other;
  return MouseReport{event.y, event.x, what};
}

std::string CursesSession::KeyName(std::uint32_t code) const {
  const char* name = keyname(static_cast<int>(code));
  return name != nullptr ? name : "";
}

}  // namespace hosts
