#include "hosts/terminal/terminal_abilities.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

namespace hosts {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char Esc = '\x1b';
// The image number of the graphics query; nothing is ever shown under it.
constexpr const char* QueryImage = "i=31";
// How long late answers of a terminal that has answered before are still waited for.
constexpr auto LateAnswersTime = std::chrono::seconds(1);

// The numbers of a parameter string "1;22;333", sub-parameters after ':' left out;
// an empty parameter is 0.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers(1, 0);
  bool sub = false;
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(0);
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub) {
      numbers.back() = numbers.back() * 10 + (c - '0');
      if (numbers.back() > 1'000'000) numbers.back() = 1'000'000;
    }
  }
  return numbers;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Reads answers until `reader` has seen `answers` device attribute answers, or the
// deadline has passed. Whether they all came.
bool AwaitAnswers(int fd, AnswerReader& reader, int answers, Clock::time_point deadline) {
  while (reader.attribute_answers() < answers) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd input{fd, POLLIN, 0};
    const int n = ::poll(&input, 1, static_cast<int>(left.count()) + 1);
    if (n < 0) continue;  // a signal; the deadline still holds
    if (n == 0) continue;
    if ((input.revents & POLLIN) == 0) return false;  // the terminal went away
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    reader.Take(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  return true;
}

}  // namespace

GraphicsProtocol ChooseGraphics(GraphicsRequest request, const TerminalAbilities& abilities) {
  switch (request) {
    case GraphicsRequest::Off:
      return GraphicsProtocol::None;
    case GraphicsRequest::Kitty:
      return GraphicsProtocol::Kitty;
    case GraphicsRequest::Sixel:
      return GraphicsProtocol::Sixel;
    case GraphicsRequest::Auto:
      break;
  }
  if (!abilities.keyboard_protocol) return GraphicsProtocol::None;
  if (abilities.kitty_graphics) return GraphicsProtocol::Kitty;
  // Mode 13h needs all 256 colours at once.
  const bool enough_colours = abilities.colour_registers == 0 || abilities.colour_registers >= 256;
  if (abilities.sixel && enough_colours) return GraphicsProtocol::Sixel;
  return GraphicsProtocol::None;
}

void AnswerReader::Take(std::string_view bytes) {
  for (char c : bytes) {
    switch (state_) {
      case State::Ground:
        if (c == Esc) {
          sequence_.assign(1, c);
          state_ = State::Escape;
        } else {
          abilities_.typeahead += c;
        }
        break;
      case State::Escape:
        sequence_ += c;
        if (c == '[') {
          state_ = State::Csi;
        } else if (c == '_' || c == 'P' || c == ']' || c == '^' || c == 'X') {
          state_ = State::String;
        } else {
          abilities_.typeahead += sequence_;
          state_ = State::Ground;
        }
        break;
      case State::Csi:
        sequence_ += c;
        if (c >= 0x40 && c <= 0x7E) {
          TakeCsi();
          state_ = State::Ground;
        } else if (c < 0x20 || c > 0x3F) {
          abilities_.typeahead += sequence_;
          state_ = State::Ground;
        }
        break;
      case State::String:
        if (c == Esc) {
          state_ = State::StringEscape;
        } else if (c == '\a') {
          TakeString();
          state_ = State::Ground;
        } else {
          sequence_ += c;
        }
        break;
      case State::StringEscape:
        if (c == '\\') {
          TakeString();
          state_ = State::Ground;
        } else {
          // An unfinished string, then a new sequence.
          sequence_.assign(1, Esc);
          state_ = State::Escape;
          Take(std::string_view(&c, 1));
        }
        break;
    }
  }
}

void AnswerReader::TakeCsi() {
  // sequence_ is Esc [ params final.
  const char final = sequence_.back();
  std::string_view params(sequence_);
  params.remove_prefix(2);
  params.remove_suffix(1);
  const char marker = params.empty() ? '\0' : params.front();
  if (marker == '?') params.remove_prefix(1);
  const std::vector<int> numbers = Numbers(params);
  const bool report = sequence_.size() >= 4 && sequence_[sequence_.size() - 2] == '$';
  if (marker == '?' && final == 'u') {
    abilities_.keyboard_protocol = true;
  } else if (marker == '?' && final == 'y' && report) {
    // A mode's report: 1 and 3 for set, 2 for reset; 0 (unknown) and 4 (never
    // settable) leave the terminal without that mode.
    if (numbers.size() >= 2 && numbers[0] == 69) {
      if (numbers[1] == 1 || numbers[1] == 3) abilities_.side_margins = SideMargins::On;
      if (numbers[1] == 2) abilities_.side_margins = SideMargins::Off;
    }
  } else if (marker == '?' && final == 'c') {
    ++attribute_answers_;
    for (std::size_t i = 1; i < numbers.size(); ++i) {
      if (numbers[i] == 4) abilities_.sixel = true;
    }
  } else if (marker == '?') {
    // Graphics attributes, when the terminal could tell (status 0); no key has '?'.
    if (final != 'S' || numbers.size() < 3 || numbers[1] != 0) return;
    if (numbers[0] == 1) abilities_.colour_registers = numbers[2];
    if (numbers[0] == 2 && numbers.size() >= 4) {
      abilities_.sixel_width = numbers[2];
      abilities_.sixel_height = numbers[3];
    }
  } else if (marker != '?' && final == 't' && numbers.size() >= 3 && numbers[0] == 6) {
    abilities_.cell = {numbers[2], numbers[1]};
  } else {
    abilities_.typeahead += sequence_;
  }
}

void AnswerReader::TakeString() {
  // sequence_ is Esc, the introducer and the string, without its terminator.
  std::string_view text(sequence_);
  text.remove_prefix(2);
  if (sequence_[1] == 'P' && text.substr(0, 2) == ">|") {
    abilities_.version = text.substr(2);
    return;
  }
  if (sequence_[1] != '_' || text.empty() || text.front() != 'G') return;
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) return;
  const std::string_view keys = text.substr(1, semicolon - 1);
  const std::string_view message = text.substr(semicolon + 1);
  bool ours = false;
  std::size_t start = 0;
  while (start <= keys.size()) {
    std::size_t end = keys.find(',', start);
    if (end == std::string_view::npos) end = keys.size();
    if (keys.substr(start, end - start) == QueryImage) ours = true;
    start = end + 1;
  }
  if (ours && message == "OK") abilities_.kitty_graphics = true;
}

bool RepeatsAnyGlyph(std::string_view version) {
  for (std::string_view name : {"XTerm(", "kitty("}) {
    if (version.substr(0, name.size()) == name) return true;
  }
  return false;
}

std::string FirstQuery() {
  // The keyboard's flags, whether mode 69 (left and right margins) is known, and the
  // terminal's name and version.
  return "\x1b[?u\x1b[?69$p\x1b[>0q\x1b[c";
}

std::string PictureQuery(GraphicsRequest request, bool sixel) {
  std::string query;
  // One pixel sent in the escape code itself, only asked about, never stored.
  if (request == GraphicsRequest::Auto)
    query += std::string("\x1b_G") + QueryImage + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  // The colour registers and the largest picture.
  if (request == GraphicsRequest::Sixel || (request == GraphicsRequest::Auto && sixel))
    query += "\x1b[?1;1;0S\x1b[?2;1;0S";
  return query + "\x1b[16t\x1b[c";
}

TerminalQuestions::TerminalQuestions(int in_fd, int out_fd, GraphicsRequest request,
                                     std::chrono::milliseconds bound,
                                     const std::function<void(std::string)>& send)
    : in_fd_(in_fd), out_fd_(out_fd), request_(request), deadline_(Clock::now() + bound) {
  if (request_ == GraphicsRequest::Off) return;
  if (send) {
    send(FirstQuery());
  } else {
    WriteAll(out_fd_, FirstQuery());
  }
  asked_ = 1;
}

TerminalAbilities TerminalQuestions::Collect() {
  if (asked_ == 0) return {};
  AnswerReader reader;
  bool answered = AwaitAnswers(in_fd_, reader, asked_, deadline_);
  if (answered && (reader.abilities().keyboard_protocol || request_ != GraphicsRequest::Auto)) {
    WriteAll(out_fd_, PictureQuery(request_, reader.abilities().sixel));
    ++asked_;
    answered = AwaitAnswers(in_fd_, reader, asked_, deadline_);
  }
  TerminalAbilities abilities = reader.abilities();
  abilities.answers_outstanding = asked_ - reader.attribute_answers();
  // A terminal that answered the keyboard query but is late with the picture answers
  // will still send them, and the program would take them for keys: they are read
  // here, though too late to count.
  if (!answered && asked_ == 2 && reader.attribute_answers() == 1) {
    AwaitAnswers(in_fd_, reader, asked_, deadline_ + LateAnswersTime);
    abilities.typeahead = reader.abilities().typeahead;
  }
  asked_ = 0;
  abilities.cell = WindowCellSize(in_fd_, abilities.cell);
  return abilities;
}

TerminalAbilities AskTerminal(int in_fd, int out_fd, GraphicsRequest request,
                              std::chrono::milliseconds bound) {
  if (request == GraphicsRequest::Off) return {};
  // Answers are read as they come, neither echoed nor held for a line.
  termios saved;
  const bool have_modes = ::tcgetattr(in_fd, &saved) == 0;
  if (have_modes) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(in_fd, TCSANOW, &raw);
  }
  TerminalQuestions questions(in_fd, out_fd, request, bound);
  TerminalAbilities abilities = questions.Collect();
  if (have_modes) ::tcsetattr(in_fd, TCSANOW, &saved);
  return abilities;
}

CellSize WindowCellSize(int fd, CellSize otherwise) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0 ||
      size.ws_xpixel == 0 || size.ws_ypixel == 0)
    return otherwise;
  return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}

}  // namespace hosts
