#include "hosts/headless/script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/common/key_names.h"

namespace hosts {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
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
