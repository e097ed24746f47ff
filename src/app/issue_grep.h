// --grep: every line of the issue that holds a pattern, as grep -n gives them.
#pragma once

#include <string>

namespace app {

// One line per matching line of every article in `folder`, "2.3:41: the line" in
// UTF-8, lines counted from 1; each match coloured when `colour`. The pattern is
// UTF-8 text, matched as the pager shows the text (case ignored unless it holds a
// capital). Whether there was any match.
bool GrepIssue(const std::string& pattern, const std::string& folder, bool colour,
               std::string* out);

// "C.I" or "C.I:LINE" (LINE from 1) as an item and a line counted from 0; false
// with a one-line message for anything else.
bool ParsePlace(const std::string& text, int* category, int* item, int* line, std::string* error);

}  // namespace app
