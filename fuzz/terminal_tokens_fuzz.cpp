// Arbitrary terminal bytes through the tokenizer, at once and in pieces.
//
// Every token starts where the one before it ended, takes at least a byte and gives
// its bytes as they came; a character is a code point in its one form or U+FFFD for a
// byte of none; numbers stay within their bound; with no more bytes to come, only a
// string can be left open; and the pieces the bytes come in change no token.
//
// Input: the first byte says where the bytes after it are cut in two.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_tokens.h"
#include "text/utf8.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "terminal_tokens_fuzz: %s\n", what);
    std::abort();
  }
}

// A token as it can be compared after its bytes are gone.
std::string Described(const hosts::Token& token) {
  std::string out(1, static_cast<char>('0' + static_cast<int>(token.kind)));
  kesh::utf8::Append(token.character, &out);
  out += token.marker;
  out += token.final;
  out += token.well_formed ? '+' : '-';
  if (token.kind == hosts::Token::Kind::Csi) {
    out += std::to_string(token.ParameterCount());
    for (int i = 0; i < hosts::Token::MaxParameters; ++i) {
      for (int part = 0; part < hosts::Token::MaxParts; ++part) {
        if (token.Given(i, part))
          out += "," + std::to_string(i * hosts::Token::MaxParts + part) + "=" +
                 std::to_string(token.Parameter(i, -1, part));
      }
    }
  }
  out += "|" + std::string(token.intermediates) + "|" + std::string(token.text) + "|" +
         std::string(token.bytes);
  return out;
}

void CheckToken(const hosts::Token& token) {
  using Kind = hosts::Token::Kind;
  Check(!token.bytes.empty(), "a token of no bytes");
  switch (token.kind) {
    case Kind::Text: {
      const char32_t ch = token.character;
      if (ch == U'\uFFFD' && kesh::utf8::Encode(ch) != token.bytes) {
        Check(token.bytes.size() == 1, "a byte of no character read with others");
      } else {
        Check(kesh::utf8::Encode(ch) == token.bytes, "a character not as it came");
      }
      Check(ch >= 0x20 && ch != 0x7F, "a control read as text");
      break;
    }
    case Kind::Control:
      Check(
          token.bytes.size() == 1 && static_cast<unsigned char>(token.bytes[0]) == token.character,
          "a control not as it came");
      break;
    case Kind::Csi:
      Check(token.bytes.substr(0, 2) == "\x1b[", "a sequence that does not start with CSI");
      for (int i = 0; i < hosts::Token::MaxParameters; ++i) {
        const int number = token.Parameter(i);
        Check(number >= 0 && number <= hosts::Token::NumberCeiling, "a number out of bounds");
      }
      Check(token.final == 0 || token.bytes.back() == token.final, "a final not at the end");
      break;
    case Kind::Ss3:
      Check(token.bytes.size() == 3 && token.bytes.substr(0, 2) == "\x1bO", "a single shift");
      break;
    case Kind::Escape:
      Check(token.bytes.size() >= 2 && token.bytes[0] == '\x1b', "an escape");
      break;
    case Kind::String:
      Check(token.bytes.size() >= 2 && token.bytes[0] == '\x1b' && token.bytes[1] == token.marker,
            "a string that does not start with its introducer");
      Check(token.text.data() == token.bytes.data() + 2, "a string's text out of place");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = data[0] < bytes.size() ? data[0] : bytes.size();

  std::vector<std::string> scanned;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const hosts::Scanned next = hosts::ScanToken(rest, false);
    if (next.result != hosts::Scanned::Result::Token) {
      const hosts::Scanned last = hosts::ScanToken(rest, true);
      Check(last.result != hosts::Scanned::Result::More,
            "a start left waiting with no more to come");
      if (last.result == hosts::Scanned::Result::OpenString)
        Check(next.result == hosts::Scanned::Result::OpenString, "a string open only at the end");
      break;
    }
    Check(next.length >= 1 && next.length <= rest.size(), "a token past the bytes");
    Check(next.token.bytes.data() == rest.data() && next.token.bytes.size() == next.length,
          "a token not where it came");
    CheckToken(next.token);
    scanned.push_back(Described(next.token));
    rest.remove_prefix(next.length);
  }

  // The same tokens from two pieces, kept whole however long their strings.
  std::vector<std::string> streamed;
  hosts::TokenStream stream(bytes.size());
  const auto take = [&](const hosts::Token& token) { streamed.push_back(Described(token)); };
  stream.Feed(std::string_view(bytes).substr(0, cut), take);
  stream.Feed(std::string_view(bytes).substr(cut), take);
  Check(streamed == scanned, "pieces changed the tokens");
  Check(stream.Unfinished() == !rest.empty(), "bytes held that started no token");
  return 0;
}
