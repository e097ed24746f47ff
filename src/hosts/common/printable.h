// Outside text (a script token, a label, a file name, an option's argument) as it may
// appear inside one line of a message on a terminal: nothing in it can move the
// cursor, retitle the window, switch screens or end the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hosts {

// A path is quoted further than a token, so that the file stays recognisable.
constexpr std::size_t PathCharacters = 160;

// Valid UTF-8 passes as it is, except for C0 controls, DEL, C1 controls and the
// characters that reorder or break lines (bidirectional controls, U+2028, U+2029):
// those, and every byte that is not valid UTF-8, become \xNN, and a backslash
// becomes \\. NUL is a byte like the others. At most `max_characters` characters of
// the result quote the text (an escape counts as the characters it prints); when
// the text goes on past them, "…" follows.
std::string Printable(std::string_view outside_text, std::size_t max_characters = 40);

}  // namespace hosts
