// The glyphs the terminal host shows: the code page 437 table against the standard
// mapping, all 256 codes.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

#include "data/cp437.h"

namespace {

// The PC shows pictures where the standard mapping has control characters.
constexpr char32_t ControlPictures[33] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x2302,  // 7Fh
};

// What the C library's converter gives for one code page 437 byte.
char32_t Iconv(std::uint8_t code) {
  iconv_t convert = iconv_open("UTF-32LE", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return 0xFFFFFFFF;
  char in[1] = {static_cast<char>(code)};
  unsigned char out[4] = {};
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t in_left = 1, out_left = 4;
  const std::size_t done = iconv(convert, &in_at, &in_left, &out_at, &out_left);
  iconv_close(convert);
  if (done == static_cast<std::size_t>(-1) || out_left != 0) return 0xFFFFFFFF;
  return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
}

TEST(TerminalGlyphs, EveryCodeHasTheStandardGlyph) {
  if (Iconv('A') != U'A') GTEST_SKIP() << "the C library has no CP437 converter";
  for (int code = 0; code < 256; ++code) {
    const char32_t expected = code < 0x20    ? ControlPictures[code]
                              : code == 0x7F ? ControlPictures[32]
                                             : Iconv(code);
    EXPECT_EQ(kesh::data::Cp437ToUnicode[code], expected) << "code " << std::hex << code;
  }
}

}  // namespace
