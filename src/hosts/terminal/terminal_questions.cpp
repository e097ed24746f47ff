#include "hosts/terminal/terminal_questions.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace hosts {
namespace {

using Clock = std::chrono::steady_clock;

// How long late answers of a terminal that has answered before are still waited for.
constexpr auto LateAnswersTime = std::chrono::seconds(1);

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
    reader.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  return true;
}

}  // namespace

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
