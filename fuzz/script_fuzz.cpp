// Arbitrary bytes as a headless script, and as outside text for a message.
//
// The parser either refuses the text with one printable line of bounded length, or
// gives tokens that are each in range and that, written out again by the session
// writer's key names, parse to the same tokens. The escaped form of the bytes is one
// line without control characters that gives back the bytes exactly, and a shorter
// quote of it is a beginning of the longer one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/key_names.h"
#include "hosts/common/printable.h"
#include "hosts/headless/script.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "script_fuzz: %s\n", what);
    std::abort();
  }
}

// No C0 control, no DEL, no C1 control in UTF-8, no raw byte 80h-9Fh after an ASCII
// byte or at the start.
bool PrintableLine(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<std::uint8_t>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
    if (byte >= 0x80 && byte <= 0x9F && (i == 0 || static_cast<std::uint8_t>(text[i - 1]) < 0x80))
      return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes an escaped text stands for; false when it holds a stray backslash.
bool Unescape(std::string_view shown, std::string* bytes) {
  bytes->clear();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      *bytes += shown[i];
      continue;
    }
    if (i + 1 < shown.size() && shown[i + 1] == '\\') {
      *bytes += '\\';
      ++i;
      continue;
    }
    if (i + 3 >= shown.size() || shown[i + 1] != 'x') return false;
    const int high = HexDigit(shown[i + 2]), low = HexDigit(shown[i + 3]);
    if (high < 0 || low < 0) return false;
    *bytes += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return true;
}

void CheckPrintable(std::string_view text) {
  const std::string whole = hosts::Printable(text, 4 * text.size());
  Check(PrintableLine(whole), "an escaped text holds a control byte");
  std::string back;
  Check(Unescape(whole, &back), "an escaped text cannot be read back");
  Check(back == text, "an escaped text does not give back its bytes");

  const std::string quote = hosts::Printable(text);
  Check(PrintableLine(quote), "a quote holds a control byte");
  const std::string_view ellipsis = "…";
  if (quote.size() >= ellipsis.size() &&
      quote.compare(quote.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0) {
    const std::string_view start(quote.data(), quote.size() - ellipsis.size());
    Check(whole.compare(0, start.size(), start) == 0, "a quote is no beginning of the text");
    Check(start.size() < whole.size(), "a quote of the whole text ends in an ellipsis");
  } else {
    Check(quote == whole, "a short text is quoted differently");
  }
}

bool SameTokens(const hosts::ScriptToken& a, const hosts::ScriptToken& b) {
  return a.kind == b.kind && a.make_code == b.make_code && a.character == b.character &&
         a.frames == b.frames && a.label == b.label;
}

// A token as a script would write it.
std::string Written(const hosts::ScriptToken& token) {
  using Kind = hosts::ScriptToken::Kind;
  switch (token.kind) {
    case Kind::Frames:
      return "frames:" + std::to_string(token.frames);
    case Kind::Snap:
      return "snap:" + token.label;
    case Kind::Press:
      return "down:" + hosts::KeyToken(token.make_code, token.character);
    case Kind::Release:
      return "up:" + hosts::KeyToken(token.make_code, token.character);
    case Kind::Tap:
      break;
  }
  return hosts::KeyToken(token.make_code, token.character);
}

void CheckToken(const hosts::ScriptToken& token) {
  using Kind = hosts::ScriptToken::Kind;
  switch (token.kind) {
    case Kind::Frames:
      Check(token.frames >= 1 && token.frames <= hosts::MaxFramesPerToken, "frames out of range");
      return;
    case Kind::Snap: {
      Check(!token.label.empty() && token.label.size() <= 100, "label length");
      std::string lower;
      for (char c : token.label) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        Check(letter || (c >= '0' && c <= '9') || c == '-' || c == '_', "label character");
        lower += letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      }
      Check(lower != hosts::FinalLabel, "a script took the final label");
      return;
    }
    case Kind::Tap:
    case Kind::Press:
    case Kind::Release:
      Check(token.make_code >= 0x01 && token.make_code <= 0x7F, "make code out of range");
      return;
  }
  Check(false, "unknown kind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckPrintable(text);

  hosts::ScriptError error;
  std::optional<hosts::Script> script = hosts::Script::Parse(text, &error);
  if (!script) {
    Check(!error.message.empty(), "a refusal without a message");
    Check(error.message.size() < 300, "a message of unbounded length");
    Check(PrintableLine(error.message), "a message holds a control byte");
    return 0;
  }
  Check(error.message.empty(), "a message for a sound script");
  std::vector<hosts::ScriptToken> tokens;
  std::string written;
  for (; script->Peek() != nullptr; script->Advance()) {
    CheckToken(*script->Peek());
    tokens.push_back(*script->Peek());
    written += Written(tokens.back()) + "\n";
  }
  std::string first_label;
  for (const hosts::ScriptToken& token : tokens) {
    if (token.kind == hosts::ScriptToken::Kind::Snap) {
      first_label = token.label;
      break;
    }
  }
  Check(script->FirstSnapLabel() == first_label, "the first label");

  std::optional<hosts::Script> again = hosts::Script::Parse(written, &error);
  Check(again.has_value(), "a written script does not parse");
  for (const hosts::ScriptToken& token : tokens) {
    Check(again->Peek() != nullptr && SameTokens(*again->Peek(), token),
          "a written script parses to other tokens");
    again->Advance();
  }
  Check(again->Peek() == nullptr, "a written script has more tokens");
  return 0;
}
