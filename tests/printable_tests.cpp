// Outside text in messages: what passes as it is, what is escaped, and where the
// quote stops. The byte sequences are the usual UTF-8 decoder stress cases (overlong
// forms, surrogates, the last code point, cut-short sequences) and the C0 and C1
// control sets of ECMA-48.
#include <gtest/gtest.h>

#include <string>

#include "hosts/common/printable.h"

namespace {

using hosts::Printable;
using namespace std::string_literals;

// The tables fix the format exactly. An escaped byte becomes a backslash, an x and two lowercase
// hex digits, a literal backslash is doubled, and a rejected sequence is escaped byte by byte with
// nothing dropped or replaced. So C2 80 comes out as eight characters, while C2 A0, just past the
// C1 range, passes unchanged.
TEST(Printable, ControlsDelC1AndBrokenUtf8AreEscapedAndTheRestPasses) {
  struct Case {
    const char* what;
    // A std::string keeps its own length, so the row with a NUL really holds three bytes. Its
    // literal needs the s suffix, since a plain one would end at the NUL.
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain ASCII", "snap:page-2", "snap:page-2"},
      {"the empty text", "", ""},
      {"escape and bell", "\x1b]2;PWNED\a", "\\x1b]2;PWNED\\x07"},
      {"a NUL and what follows it", "a\0b"s, "a\\x00b"},
      {"tab, line feed, carriage return", "\t\n\r", "\\x09\\x0a\\x0d"},
      {"the unit separator", "\x1f", "\\x1f"},
      {"DEL", "\x7f", "\\x7f"},
      {"a backslash stays readable as one", "a\\b", "a\\\\b"},
      {"two-byte letters", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"three-byte letters", "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"a four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"the last code point U+10FFFF", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"U+0080, the first C1 control", "\xc2\x80", "\\xc2\\x80"},
      {"U+0085, next line", "\xc2\x85", "\\xc2\\x85"},
      {"U+009B, the one-byte CSI as a character", "\xc2\x9b", "\\xc2\\x9b"},
      {"U+009F, the last C1 control", "\xc2\x9f", "\\xc2\\x9f"},
      {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0"},
      {"a raw C1 byte",
       "\x9b"
       "31m",
       "\\x9b31m"},
      {"right-to-left override U+202E",
       "a\xe2\x80\xae"
       "b",
       "a\\xe2\\x80\\xaeb"},
      {"right-to-left isolate U+2067", "\xe2\x81\xa7", "\\xe2\\x81\\xa7"},
      {"left-to-right mark U+200E", "\xe2\x80\x8e", "\\xe2\\x80\\x8e"},
      {"Arabic letter mark U+061C", "\xd8\x9c", "\\xd8\\x9c"},
      {"line separator U+2028", "\xe2\x80\xa8", "\\xe2\\x80\\xa8"},
      {"paragraph separator U+2029", "\xe2\x80\xa9", "\\xe2\\x80\\xa9"},
      {"an en dash U+2013 passes", "\xe2\x80\x93", "\xe2\x80\x93"},
      {"a lone continuation byte", "\x80", "\\x80"},
      {"overlong '/' in two bytes", "\xc0\xaf", "\\xc0\\xaf"},
      {"overlong '/' in three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"overlong NUL in two bytes", "\xc0\x80", "\\xc0\\x80"},
      {"the highest overlong two-byte form", "\xc1\xbf", "\\xc1\\xbf"},
      {"a high surrogate U+D800", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"a low surrogate U+DFFF", "\xed\xbf\xbf", "\\xed\\xbf\\xbf"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a five-byte form", "\xf8\x88\x80\x80\x80", "\\xf8\\x88\\x80\\x80\\x80"},
      {"the bytes FE and FF", "\xfe\xff", "\\xfe\\xff"},
      {"a sequence cut short by the end", "ab\xe6\x97", "ab\\xe6\\x97"},
      {"a sequence cut short by ASCII", "\xe6\x97z", "\\xe6\\x97z"},
  };
  // The call without a length uses the default limit of 40 characters. New rows must show no more
  // than that, or the expected text would need an ellipsis; the longest escape here, the five-byte
  // form, takes 20.
  for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.what;
}

// The limit counts characters as shown, not bytes read, and the ellipsis comes on top of it.
// Twenty letters and five escapes of four characters make 20 + 5 x 4 = 40, so the sixth bad byte
// is where that quote stops.
TEST(Printable, TheQuoteStopsAtItsLengthWithAnEllipsis) {
  const std::string forty(40, 'x');
  struct Case {
    const char* what;
    std::string text;
    // Room for the shown text without the ellipsis; with 0 the ellipsis alone is left.
    std::size_t max;
    std::string shown;
  } cases[] = {
      {"forty characters fit", forty, 40, forty},
      {"the forty-first does not", forty + "y", 40, forty + "…"},
      {"a hundred megabytes end the same way", std::string(100 << 20, 'x'), 40, forty + "…"},
      {"each bad byte is an escape of four characters",
       std::string(20, 'a') + std::string(40, '\xc3'), 40,
       std::string(20, 'a') + "\\xc3\\xc3\\xc3\\xc3\\xc3…"},
      {"an escape is never cut", std::string(38, 'a') + "\x1b", 40, std::string(38, 'a') + "…"},
      {"an escape that fits exactly", std::string(36, 'a') + "\x1b", 40,
       std::string(36, 'a') + "\\x1b"},
      {"a longer quote for a path", std::string(200, 'p'), 160, std::string(160, 'p') + "…"},
      {"nothing at all may be quoted", "abc", 0, "…"},
  };
  // An escape goes in whole or not at all. After 38 letters an ESC would need 38 + 4 = 42 places,
  // so the quote ends at 38, short of its limit; after 36 it reaches exactly 40, and no ellipsis
  // follows because nothing was left out.
  for (const Case& c : cases) EXPECT_EQ(Printable(c.text, c.max), c.shown) << c.what;

  // Here the default limit is tested with letters of two bytes. The 41 letters are 82 bytes, and
  // the expected quote keeps 80 bytes, which is 40 letters. Counting bytes instead would stop
  // after 20 letters.
  std::string letters;
  for (int i = 0; i < 41; ++i) letters += "\xc3\xa9";
  EXPECT_EQ(Printable(letters), letters.substr(0, 80) + "…") << "two-byte letters, one each";
}

}  // namespace
