/*
 * Fills in a fixed set of xterm control strings, with the side margins as the one part the caller
 * chooses. Strings with % codes are terminfo templates that need their parameters expanded before
 * they are sent.
 */
#include "support/xterm_strings.h"

namespace testing_support {

hosts::TerminalStrings Xterm(hosts::SideMargins margins) {
  hosts::TerminalStrings s;
  s.move = "\x1b[%i%p1%d;%p2%dH";
  s.move_column = "\x1b[%i%p1%dG";
  s.move_row = "\x1b[%i%p1%dd";
  s.right = "\x1b[%p1%dC";
  s.right_one = "\x1b[C";
  s.erase = "\x1b[%p1%dX";
  s.region = "\x1b[%i%p1%d;%p2%dr";
  s.text_up = "\n";
  s.text_up_n = "\x1b[%p1%dS";
  s.text_down = "\x1bM";
  s.text_down_n = "\x1b[%p1%dT";
  s.plain = "\x1b(B\x1b[m";
  s.plain_pair = "\x1b[39;49m";
  s.bold = "\x1b[1m";
  s.reverse = "\x1b[7m";
  // Colour 3 becomes 33, colour 12 becomes 94 and colour 200 becomes 38;5;200.
  s.foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  s.background = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  s.repeat = "%p1%c\x1b[%p2%{1}%-%db";
  s.auto_margins = true;
  s.wrap_at_next = true;
  s.erase_in_colour = true;
  s.side_margins = margins;
  return s;
}

}  // namespace testing_support
