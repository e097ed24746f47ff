// UTF-8 as every layer writes and reads it: each code point in its one form and back,
// over the whole range, and the ill-formed sequences of Unicode's own examples
// refused byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/utf8.h"

namespace {

namespace utf8 = kesh::utf8;

// The forms as Unicode's table of well-formed byte sequences gives them.
TEST(Utf8, EveryCodePointGoesAndComesBackInItsOneForm) {
  for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    const std::string bytes = utf8::Encode(ch);
    const std::size_t length = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    ASSERT_EQ(bytes.size(), length) << std::hex << static_cast<std::uint32_t>(ch);
    ASSERT_EQ(utf8::EncodedLength(ch), length) << std::hex << static_cast<std::uint32_t>(ch);
    const utf8::Decoded decoded = utf8::DecodeFirst(bytes);
    ASSERT_EQ(decoded.length, length) << std::hex << static_cast<std::uint32_t>(ch);
    ASSERT_EQ(decoded.character, ch) << std::hex << static_cast<std::uint32_t>(ch);
    // Cut short anywhere, it could still go on.
    for (std::size_t cut = 1; cut < length; ++cut) {
      const utf8::Decoded part = utf8::DecodeFirst(std::string_view(bytes).substr(0, cut));
      ASSERT_EQ(part.length, 0u);
      ASSERT_TRUE(part.cut_short) << std::hex << static_cast<std::uint32_t>(ch);
    }
  }
  EXPECT_EQ(utf8::Encode(U'\u20AC'), "\xe2\x82\xac");
  EXPECT_EQ(utf8::Encode(U'\U0001F600'), "\xf0\x9f\x98\x80");
}

TEST(Utf8, IllFormedSequencesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string decoded;
    bool cut_short;  // of the first byte
  } cases[] = {
      {"a lone continuation byte", "\x80", U"\uFFFD", false},
      {"C0 and C1, second forms of ASCII", "\xc0\xaf\xc1\xbf", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"a second form of a two-byte one", "\xe0\x80\xaf", U"\uFFFD\uFFFD\uFFFD", false},
      {"a second form of a three-byte one", "\xf0\x8f\xbf\xbf", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"a surrogate", "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD", false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"a lead past U+10FFFF", "\xf5\x80", U"\uFFFD\uFFFD", false},
      {"FE and FF", "\xfe\xff", U"\uFFFD\uFFFD", false},
      {"a lead cut by ASCII", "\xe2\x82q", U"\uFFFD\uFFFDq", false},
      {"a lead at the end", "a\xe2\x82", U"a\uFFFD\uFFFD", false},
      {"the last character", "\xf4\x8f\xbf\xbf", U"\U0010FFFF", false},
      {"the last before the surrogates", "\xed\x9f\xbf", U"\uD7FF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8::Decode(c.bytes), c.decoded);
    EXPECT_EQ(utf8::Valid(c.bytes), c.decoded.find(U'\uFFFD') == std::u32string::npos);
  }
  EXPECT_TRUE(utf8::DecodeFirst("\xe2\x82").cut_short);
  EXPECT_FALSE(utf8::DecodeFirst("\xe2q").cut_short);
  EXPECT_TRUE(utf8::DecodeFirst("").cut_short);
}

}  // namespace
