#include "hosts/headless/script.h"

#include <cctype>
#include <cstring>

#include "machine/host.h"

namespace hosts {
namespace {

struct NamedKey {
  const char* name;
  std::uint8_t make_code;
};

constexpr NamedKey NamedKeys[] = {
    {"esc", 0x01},  {"enter", 0x1C}, {"space", 0x39}, {"tab", 0x0F},   {"backspace", 0x0E},
    {"up", 0x48},   {"down", 0x50},  {"left", 0x4B},  {"right", 0x4D}, {"pgup", 0x49},
    {"pgdn", 0x51}, {"home", 0x47},  {"end", 0x4F},   {"ins", 0x52},   {"del", 0x53},
    {"f1", 0x3B},   {"f2", 0x3C},    {"f3", 0x3D},    {"f4", 0x3E},    {"f5", 0x3F},
    {"f6", 0x40},   {"f7", 0x41},    {"f8", 0x42},    {"f9", 0x43},    {"f10", 0x44},
    {"f11", 0x57},  {"f12", 0x58},   {"kp5", 0x4C},
};

// Letters by their place on the keyboard's three letter rows.
constexpr std::uint8_t LetterCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool MakeCodeOf(const std::string& name, std::uint8_t* make_code) {
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    *make_code = LetterCodes[name[0] - 'a'];
    return true;
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    *make_code = name[0] == '0' ? 0x0B : static_cast<std::uint8_t>(0x02 + (name[0] - '1'));
    return true;
  }
  if (name.size() == 4 && name[0] == '0' && name[1] == 'x' &&
      std::isxdigit(static_cast<unsigned char>(name[2])) &&
      std::isxdigit(static_cast<unsigned char>(name[3]))) {
    unsigned long value = std::strtoul(name.c_str() + 2, nullptr, 16);
    if (value < 0x01 || value > 0x7F) return false;
    *make_code = static_cast<std::uint8_t>(value);
    return true;
  }
  for (const NamedKey& key : NamedKeys) {
    if (name == key.name) {
      *make_code = key.make_code;
      return true;
    }
  }
  return false;
}

bool ParseFrames(const std::string& digits, std::uint32_t* frames) {
  if (digits.empty() || digits.size() > 8) return false;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value < 1 || value > MaxFramesPerToken) return false;
  *frames = value;
  return true;
}

bool ValidLabel(const std::string& label) {
  if (label.empty() || label.size() > 100) return false;
  for (char c : label) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

}  // namespace

bool ParseKeyName(const std::string& raw, std::uint8_t* make_code, std::uint8_t* character) {
  std::string name = Lower(raw);
  machine::Shift shift = machine::Shift::None;
  for (auto [prefix, value] :
       {std::pair{"shift+", machine::Shift::Shift}, std::pair{"ctrl+", machine::Shift::Ctrl},
        std::pair{"alt+", machine::Shift::Alt}}) {
    if (name.rfind(prefix, 0) == 0) {
      shift = value;
      name = name.substr(std::strlen(prefix));
      break;
    }
  }
  if (!MakeCodeOf(name, make_code)) return false;
  *character = machine::BiosCharacter(*make_code, shift);
  return true;
}

std::vector<ScriptToken> ParseScript(const std::string& text, ScriptError* error) {
  std::vector<ScriptToken> tokens;
  std::size_t at = 0;
  int position = 0;
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (std::isspace(c)) {
      ++at;
      continue;
    }
    if (c == '#') {
      at = text.find('\n', at);
      if (at == std::string::npos) break;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
           text[end] != '#')
      ++end;
    const std::string word = text.substr(at, end - at);
    at = end;
    ++position;

    auto fail = [&](const std::string& why) {
      error->message = "token " + std::to_string(position) + " '" + word + "': " + why;
      return std::vector<ScriptToken>{};
    };
    ScriptToken token;
    token.kind = ScriptToken::Kind::Tap;
    const std::string lower = Lower(word);
    std::string key = word;
    if (lower.rfind("frames:", 0) == 0) {
      token.kind = ScriptToken::Kind::Frames;
      if (!ParseFrames(word.substr(7), &token.frames))
        return fail("frames take a count from 1 to 10000000");
      tokens.push_back(token);
      continue;
    }
    if (lower.rfind("snap:", 0) == 0) {
      token.kind = ScriptToken::Kind::Snap;
      token.label = word.substr(5);
      if (!ValidLabel(token.label)) return fail("a snapshot label is letters, digits, '-' and '_'");
      tokens.push_back(token);
      continue;
    }
    if (lower.rfind("down:", 0) == 0) {
      token.kind = ScriptToken::Kind::Press;
      key = word.substr(5);
    } else if (lower.rfind("up:", 0) == 0) {
      token.kind = ScriptToken::Kind::Release;
      key = word.substr(3);
    }
    if (!ParseKeyName(key, &token.make_code, &token.character)) return fail("unknown key");
    tokens.push_back(token);
  }
  error->message.clear();
  return tokens;
}

}  // namespace hosts
