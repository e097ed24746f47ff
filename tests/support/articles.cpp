/*
 * Builds numbered lines of text, widens the chosen ones and joins them for the tests.
 */
#include "support/articles.h"

#include <algorithm>

namespace testing_support {

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string NumberedLines(int n, const std::vector<int>& long_lines) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) {
    std::string line = "line " + std::to_string(i);
    if (std::find(long_lines.begin(), long_lines.end(), i) != long_lines.end())
      line.resize(78, '=');
    lines.push_back(line);
  }
  return CrLfLines(lines);
}

}  // namespace testing_support
