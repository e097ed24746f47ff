// The terminal's bytes as the tokens of their one syntax: each kind, what it holds,
// where it ends, and what a start that stops short becomes, whether more may come or
// not; and the same tokens from bytes that come in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/terminal_tokens.h"

namespace {

using hosts::Scanned;
using hosts::Token;
using Kind = Token::Kind;

// A token as these tests write it: "text:41", "control:1B", "esc:q", "ss3:P",
// "csi:?|62;4|c" (marker, parameters, intermediates after a space, final; "-" for a
// sequence cut short), "string:_|Gi=31;OK" ("!" after the introducer when it was left
// unfinished); "more" and "open" where the bytes stop short.
std::string Written(const Token& token) {
  char text[32];
  switch (token.kind) {
    case Kind::Text:
      std::snprintf(text, sizeof text, "text:%X", static_cast<unsigned>(token.character));
      return text;
    case Kind::Control:
      std::snprintf(text, sizeof text, "control:%X", static_cast<unsigned>(token.character));
      return text;
    case Kind::Escape:
      return "esc:" + std::string(1, static_cast<char>(token.character));
    case Kind::Ss3:
      return "ss3:" + std::string(1, static_cast<char>(token.character));
    case Kind::Csi: {
      std::string written = "csi:";
      if (token.marker != 0) written += token.marker;
      written += "|" + std::string(token.parameters) + "|";
      if (!token.intermediates.empty()) written += std::string(token.intermediates) + " ";
      written += token.final != 0 ? std::string(1, token.final) : "-";
      if (!token.well_formed) written += "!";
      return written;
    }
    case Kind::String:
      return std::string("string:") + token.marker + (token.well_formed ? "" : "!") + "|" +
             std::string(token.text);
  }
  return "?";
}

// Every token of `bytes`, and how they stop: "more", "open", or nothing.
std::vector<std::string> ScanAll(std::string_view bytes, bool final) {
  std::vector<std::string> tokens;
  while (!bytes.empty()) {
    const Scanned scanned = hosts::ScanToken(bytes, final);
    if (scanned.result == Scanned::Result::More) {
      tokens.push_back("more");
      break;
    }
    if (scanned.result == Scanned::Result::OpenString) {
      tokens.push_back("open");
      break;
    }
    EXPECT_EQ(scanned.token.bytes, bytes.substr(0, scanned.length));
    tokens.push_back(Written(scanned.token));
    bytes.remove_prefix(scanned.length);
  }
  return tokens;
}

TEST(TerminalTokens, EachKindAndWhereItEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> tokens;  // when more may come
    std::vector<std::string> final;   // when no more comes; empty: the same
  } cases[] = {
      {"text", "a\xc3\xa9\xe2\x82\xac", {"text:61", "text:E9", "text:20AC"}, {}},
      {"controls and DEL", "\r\x01\x7f", {"control:D", "control:1", "control:7F"}, {}},
      {"a byte that starts no character", "\x80\xff", {"text:FFFD", "text:FFFD"}, {}},
      {"a character cut short", "\xe2\x82", {"more"}, {"text:FFFD", "text:FFFD"}},
      {"a character cut by another", "\xe2q", {"text:FFFD", "text:71"}, {}},
      {"Esc alone", "\x1b", {"more"}, {"control:1B"}},
      {"Esc before a control", "\x1b\r", {"control:1B", "control:D"}, {}},
      {"Esc twice", "\x1b\x1b", {"control:1B", "more"}, {"control:1B", "control:1B"}},
      {"Esc and a letter", "\x1bq", {"esc:q"}, {}},
      {"Esc and a character of UTF-8", "\x1b\xc3\xa9", {"esc:\xe9"}, {}},
      {"Esc and a character cut short", "\x1b\xc3", {"more"}, {"esc:\xfd"}},
      {"a single shift", "\x1bOP", {"ss3:P"}, {}},
      {"Esc O alone", "\x1bO", {"more"}, {"esc:O"}},
      {"Esc O before a control", "\x1bO\r", {"esc:O", "control:D"}, {}},
      {"a sequence", "\x1b[1;5A", {"csi:|1;5|A"}, {}},
      {"a sequence with a marker", "\x1b[?62;4c", {"csi:?|62;4|c"}, {}},
      {"a sequence with an intermediate", "\x1b[?69;2$y", {"csi:?|69;2|$ y"}, {}},
      {"sub-parameters", "\x1b[97:65;2u", {"csi:|97:65;2|u"}, {}},
      {"a marker out of place", "\x1b[1?A", {"csi:|1?|A!"}, {}},
      {"a parameter after an intermediate", "\x1b[1$2A", {"csi:|1|$2 A!"}, {}},
      {"Esc [ alone", "\x1b[", {"more"}, {"esc:["}},
      {"a sequence cut short", "\x1b[1;", {"more"}, {"csi:|1;|-"}},
      {"a sequence cut by a control", "\x1b[1\rq", {"csi:|1|-", "control:D", "text:71"}, {}},
      {"a sequence cut by Esc", "\x1b[1\x1b[A", {"csi:|1|-", "csi:||A"}, {}},
      {"a picture answer", "\x1b_Gi=31;OK\x1b\\", {"string:_|Gi=31;OK"}, {}},
      {"a version report", "\x1bP>|kitty(0.26.5)\x1b\\", {"string:P|>|kitty(0.26.5)"}, {}},
      {"a string ended by BEL", "\x1b]0;title\aq", {"string:]|0;title", "text:71"}, {}},
      {"PM and SOS", "\x1b^a\x1b\\\x1bXb\x1b\\", {"string:^|a", "string:X|b"}, {}},
      {"a string called off by CAN", "\x1bPab\x18q", {"string:P!|ab", "text:71"}, {}},
      {"a string called off by SUB", "\x1bPab\x1aq", {"string:P!|ab", "text:71"}, {}},
      {"a string left by the next sequence", "\x1bPab\x1b[A", {"string:P!|ab", "csi:||A"}, {}},
      {"a string that has not ended", "\x1b_Gi=31;OK", {"open"}, {}},
      {"a string that may be ending", "\x1b_Gi=31;OK\x1b", {"open"}, {}},
      {"an empty string", "\x1bP\x1b\\", {"string:P|"}, {}},
      // A terminal sends a string whole: the introducer with nothing after it is Alt
      // with that letter.
      {"Esc P alone", "\x1bP", {"more"}, {"esc:P"}},
      {"Esc P, then Esc", "\x1bP\x1b", {"open"}, {"esc:P", "control:1B"}},
      {"Esc P before a sequence", "\x1bP\x1b[A", {"esc:P", "csi:||A"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ScanAll(c.bytes, false), c.tokens);
    EXPECT_EQ(ScanAll(c.bytes, true), c.final.empty() ? c.tokens : c.final);
  }
}

TEST(TerminalTokens, NumbersAreReadOnceWithOneBound) {
  const Scanned scanned = hosts::ScanToken("\x1b[;7:8:9:10;99999999999999;3;;5u", false);
  ASSERT_EQ(scanned.result, Scanned::Result::Token);
  const Token& token = scanned.token;
  EXPECT_EQ(token.ParameterCount(), 6);
  EXPECT_FALSE(token.Given(0));
  EXPECT_EQ(token.Parameter(0, 42), 42) << "an empty parameter takes the default";
  EXPECT_EQ(token.Parameter(1), 7);
  EXPECT_EQ(token.Parameter(1, 0, 1), 8);
  EXPECT_EQ(token.Parameter(1, 0, 2), 9);
  EXPECT_FALSE(token.Given(1, 3)) << "parts past the third are passed over";
  EXPECT_EQ(token.Parameter(2), Token::NumberCeiling);
  EXPECT_EQ(token.Parameter(3), 3);
  EXPECT_FALSE(token.Given(4));
  EXPECT_EQ(token.Parameter(5), 5);
  EXPECT_FALSE(token.Given(6));
  // Parameters past those kept are counted, never read.
  std::string many = "\x1b[";
  for (int i = 0; i < 40; ++i) many += std::to_string(i) + ";";
  many += "m";
  const Scanned long_one = hosts::ScanToken(many, false);
  EXPECT_EQ(long_one.token.ParameterCount(), 41);
  EXPECT_EQ(long_one.token.Parameter(Token::MaxParameters - 1), Token::MaxParameters - 1);
  EXPECT_FALSE(long_one.token.Given(Token::MaxParameters));
}

// Whatever the pieces the bytes come in, the same tokens come out, and a string too
// long for any answer is kept to its start while its end is still found.
TEST(TerminalTokens, BytesInPiecesGiveTheSameTokens) {
  const std::string bytes =
      "a\xe2\x82\xac\x1b[1;5A\x1bOP\x1b_Gi=31;OK\x1b\\\x1bP>|x\x1b\\\x1bq\r\x1b[?62;c";
  std::vector<std::string> whole;
  hosts::TokenStream at_once;
  at_once.Feed(bytes, [&](const Token& token) { whole.push_back(Written(token)); });
  EXPECT_FALSE(at_once.Unfinished());
  EXPECT_EQ(whole.size(), 9u);
  for (std::size_t piece = 1; piece <= 5; ++piece) {
    SCOPED_TRACE(piece);
    std::vector<std::string> tokens;
    hosts::TokenStream stream;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      stream.Feed(std::string_view(bytes).substr(at, piece),
                  [&](const Token& token) { tokens.push_back(Written(token)); });
    EXPECT_EQ(tokens, whole);
    EXPECT_FALSE(stream.Unfinished());
  }
  hosts::TokenStream stream;
  std::vector<std::string> tokens;
  const auto take = [&](const Token& token) { tokens.push_back(Written(token)); };
  stream.Feed("\x1bPstart", take);
  for (int i = 0; i < 1000; ++i) stream.Feed(std::string(100, 'x'), take);
  EXPECT_TRUE(stream.Unfinished());
  stream.Feed("\x1b", take);
  stream.Feed("\\q", take);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].substr(0, 15), "string:P|startx");
  EXPECT_EQ(tokens[0].size(), std::string("string:P|").size() + hosts::StringLimit);
  EXPECT_EQ(tokens[1], "text:71");
}

}  // namespace
