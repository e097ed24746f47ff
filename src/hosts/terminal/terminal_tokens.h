// What a terminal sends, read once in its one syntax: text, C0 controls, control
// sequences (CSI), single shifts (SS3), other escapes, and strings (DCS, APC, OSC,
// PM, SOS). The keys, the mouse and the terminal's answers are each read from these
// tokens; nothing else reads the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hosts {

struct Token {
  enum class Kind : std::uint8_t {
    Text,     // one character; a byte that starts none is U+FFFD
    Control,  // a C0 control or DEL, Esc among them when nothing follows it
    Csi,      // Esc [ parameters intermediates final
    Ss3,      // Esc O and one character
    Escape,   // Esc and one character, as Alt sends it
    String,   // Esc P, _, ], ^ or X, its text, and Esc \ or BEL
  };
  // Numbers past any that a terminal means stop growing here.
  static constexpr int NumberCeiling = 10'000'000;
  static constexpr int MaxParameters = 16, MaxParts = 3;

  Kind kind = Kind::Text;
  // Text, Escape: the character; Control: its byte; Ss3: the byte after Esc O.
  char32_t character = 0;
  // Csi: '<', '=', '>' or '?' before the parameters, else 0. String: its introducer.
  char marker = 0;
  // Csi: the final byte; 0 when the sequence was cut short by a byte that belongs to
  // none (an Esc, a control) or by the end of the input.
  char final = 0;
  // Csi: nothing out of place (a marker after the start, a parameter after an
  // intermediate). String: ended by its terminator rather than by what came next.
  bool well_formed = true;
  // Csi: the parameter bytes, the marker left out, and the intermediates.
  std::string_view parameters, intermediates;
  // String: what it holds, between its introducer and its end.
  std::string_view text;
  // The token as it came.
  std::string_view bytes;

  // Csi: how many parameters there are (1 for none), and the number of part `part`
  // (after `part` colons) of parameter `index`, `otherwise` when it is empty.
  int ParameterCount() const { return parameter_count; }
  int Parameter(int index, int otherwise = 0, int part = 0) const;
  bool Given(int index, int part = 0) const;

  // Filled in by ScanToken, read through the three above: the first MaxParameters
  // parameters, each of MaxParts parts, and a bit for each number that is there.
  int parameter_count = 0;
  int numbers[MaxParameters][MaxParts] = {};
  std::uint64_t given = 0;
};

// How much text of a string that comes in pieces is kept; the rest is read past.
// Every answer a terminal gives fits.
constexpr std::size_t StringLimit = 4096;

struct Scanned {
  enum class Result : std::uint8_t {
    Token,       // `token`, `length` bytes
    More,        // the bytes may go on into a longer token: wait for them
    OpenString,  // a string whose end has not come: it is waited for however long
  } result;
  std::size_t length = 0;
  Token token;
};

// The token that `bytes` start. With `final`, no more bytes follow in time: a start
// that could go on is taken as it stands (Esc alone as the control, Esc [ or Esc O
// as Alt with the letter, a character or a sequence cut short as such), but a
// string stays open. The token's views point into `bytes`.
Scanned ScanToken(std::string_view bytes, bool final);

// Cuts the text of the open string that `bytes` hold to its first `limit` bytes,
// keeping an Esc at its end, which may start its terminator.
void TrimOpenString(std::string* bytes, std::size_t limit = StringLimit);

// Tokens from bytes that come in pieces, read as they come: a token cut in two is
// finished by the next piece, and a long string is held to its first
// `string_limit` bytes.
class TokenStream {
 public:
  explicit TokenStream(std::size_t string_limit = StringLimit) : string_limit_(string_limit) {}

  // Calls `take(const Token&)` for each token that the bytes so far finish; the
  // token is valid for that call.
  template <typename Take>
  void Feed(std::string_view bytes, Take&& take) {
    held_.append(bytes);
    std::size_t at = 0;
    for (;;) {
      const Scanned scanned = ScanToken(std::string_view(held_).substr(at), false);
      if (scanned.result != Scanned::Result::Token) break;
      take(scanned.token);
      at += scanned.length;
    }
    held_.erase(0, at);
    TrimOpenString(&held_, string_limit_);
  }
  // Whether the bytes so far end inside a token.
  bool Unfinished() const { return !held_.empty(); }

 private:
  std::size_t string_limit_;
  std::string held_;
};

}  // namespace hosts
