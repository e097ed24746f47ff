// Asking the terminal what it can do: the questions written to it and the answers
// read back within a bound, while the program gets on with its start.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "hosts/terminal/terminal_abilities.h"

namespace hosts {

// The questions to a terminal on `in_fd` and `out_fd`, asked at once, and their
// answers collected later, `bound` after the asking at most: the terminal answers
// while the program gets on with its start. The terminal's modes must let the
// answers in as they come and unechoed, as raw mode does. Nothing is asked
// under GraphicsRequest::Off. With `send`, the first questions go to it instead, to
// be sent with the first bytes the program sends anyway, before Collect.
class TerminalQuestions {
 public:
  TerminalQuestions(int in_fd, int out_fd, GraphicsRequest request, std::chrono::milliseconds bound,
                    const std::function<void(std::string)>& send = nullptr);
  // Waits for the answers (asking about pictures in between, where that is due);
  // once only.
  TerminalAbilities Collect();
  bool Pending() const { return asked_ > 0; }

 private:
  int in_fd_, out_fd_;
  GraphicsRequest request_;
  std::chrono::steady_clock::time_point deadline_;
  int asked_ = 0;
};

// Asks the terminal and waits for its answers, `bound` at most in all, in modes of
// its own; the terminal's modes are as they were when it returns.
TerminalAbilities AskTerminal(int in_fd, int out_fd, GraphicsRequest request,
                              std::chrono::milliseconds bound);

// The cell size the terminal reports for its window now, or `otherwise` when it
// reports none.
CellSize WindowCellSize(int fd, CellSize otherwise);

}  // namespace hosts
