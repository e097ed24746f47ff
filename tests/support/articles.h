// Small article texts for the loader and pager tests.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Lines joined with CR LF, each line ended.
std::string CrLfLines(const std::vector<std::string>& lines);

// n lines "line 0", "line 1", ...; the lines listed in `long_lines` are made exactly
// 78 characters, so they take two rows in the window.
std::string NumberedLines(int n, const std::vector<int>& long_lines = {});

}  // namespace testing_support
