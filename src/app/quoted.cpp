#include "app/quoted.h"

#include <cstdio>

namespace app {

std::string Quoted(std::string_view outside_text) {
  std::string out = "'";
  for (const char ch : outside_text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F || ch == '\\') {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "'";
}

}  // namespace app
