// xterm-256color's strings, as its terminal description gives them, for the cell
// writer's tests and benchmark.
#pragma once

#include "hosts/terminal/cell_writer.h"

namespace testing_support {

// With `margins` as the terminal answered when asked for its left and right margins.
hosts::TerminalStrings Xterm(hosts::SideMargins margins = hosts::SideMargins::None);

}  // namespace testing_support
