#include "hosts/terminal/terminal_description.h"

#include <cstdlib>

#include "hosts/common/printable.h"

// Last: the database's header defines every capability's name as a macro.
#include <term.h>

namespace hosts::description {
namespace {

// Padding ("$<5>", "$<2*/>") asked terminals of long ago for time after a string;
// the terminals of today need none, and written as it stands it would show as text.
std::string WithoutPadding(const char* value) {
  std::string text;
  for (const char* at = value; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = at + 2;
      while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') ++end;
      if (*end == '>' && end > at + 2) {
        at = end;
        continue;
      }
    }
    text += *at;
  }
  return text;
}

}  // namespace

bool Load(int fd, std::string* error) {
  int found = 0;
  if (setupterm(nullptr, fd, &found) == 0) return true;
  const char* type = std::getenv("TERM");
  *error = "kesh: cannot use the terminal type '" + Printable(type ? type : "") + "'";
  return false;
}

void Unload() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string String(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(value);
}

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

int Number(const char* name) {
  const int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

std::string Format(const std::string& capability, int first, int second, int third, int fourth) {
  if (capability.empty()) return {};
  // Parameters a capability does not use are never read.
  const char* formatted = tiparm(capability.c_str(), first, second, third, fourth);
  return formatted != nullptr ? formatted : std::string();
}

}  // namespace hosts::description
