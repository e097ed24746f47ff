// Builds the VGA's 8x16 character set in code page 437 order from console fonts
// that carry a Unicode table, falling back on GNU Unifont for what they lack.
//
// A console font's table lists a glyph's own character first and then characters
// it merely stands in for (Uni2 draws double box lines as single ones and the
// triangles as arrows), so every font is searched for a glyph of its own before
// any font's stand-in is taken.
//
//   font_tool OUTPUT FONT.psf.gz... UNIFONT.hex
//   font_tool --web-font OUTPUT.ttf FONT.psf.gz... UNIFONT.hex   (the same as a font file)
#include <zlib.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/cp437.h"
#include "text/utf8.h"
#include "tool_support.h"
#include "truetype_font.h"

namespace {

constexpr int GlyphRows = 16;
using Glyph = std::vector<std::uint8_t>;  // GlyphRows bytes, bit 7 leftmost
using GlyphMap = std::map<char32_t, Glyph>;

struct Font {
  GlyphMap own;
  GlyphMap stand_ins;
};

std::vector<std::uint8_t> ReadGzipFile(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot open");
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  int code = Z_OK;
  const char* message = gzerror(file, &code);
  const std::string reason = n < 0 ? std::string(message ? message : "read failed") : "";
  gzclose(file);
  if (n < 0) throw std::runtime_error(reason);
  return bytes;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Files the glyph at `glyph_start` under the `position`th character of its table
// entry; an earlier glyph for the same character wins.
void Assign(Font& font, int position, char32_t ch, const std::vector<std::uint8_t>& bytes,
            std::size_t glyph_start) {
  GlyphMap& glyphs = position == 0 ? font.own : font.stand_ins;
  glyphs.emplace(ch, Glyph(bytes.begin() + static_cast<std::ptrdiff_t>(glyph_start),
                           bytes.begin() + static_cast<std::ptrdiff_t>(glyph_start + GlyphRows)));
}

// PSF1: 4-byte header, 256 or 512 glyphs of 8 pixels by charsize rows, then per
// glyph UCS-2 entries ending in FFFFh; FFFEh starts combining sequences, skipped.
Font ReadPsf1(const std::vector<std::uint8_t>& bytes) {
  const int mode = bytes[2];
  const int height = bytes[3];
  if (height != GlyphRows) throw std::runtime_error("glyphs are not 16 rows high");
  if (!(mode & 0x02)) throw std::runtime_error("no Unicode table");
  const std::size_t count = (mode & 0x01) ? 512 : 256;
  std::size_t at = 4 + count * GlyphRows;
  if (bytes.size() < at) throw std::runtime_error("truncated glyphs");
  Font font;
  for (std::size_t index = 0; index < count; ++index) {
    bool in_sequence = false;
    int position = 0;
    for (;;) {
      if (at + 2 > bytes.size()) throw std::runtime_error("truncated Unicode table");
      const char32_t unit = bytes[at] | bytes[at + 1] << 8;
      at += 2;
      if (unit == 0xFFFF) break;
      if (unit == 0xFFFE) in_sequence = true;
      if (!in_sequence) Assign(font, position++, unit, bytes, 4 + index * GlyphRows);
    }
  }
  return font;
}

// PSF2: 32-byte header, then glyphs, then per glyph UTF-8 entries ending in FFh;
// FEh starts combining sequences, skipped.
Font ReadPsf2(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 32) throw std::runtime_error("truncated header");
  const std::uint32_t header_size = Le32(bytes, 8);
  const std::uint32_t flags = Le32(bytes, 12);
  const std::uint32_t count = Le32(bytes, 16);
  const std::uint32_t glyph_bytes = Le32(bytes, 20);
  const std::uint32_t height = Le32(bytes, 24);
  const std::uint32_t width = Le32(bytes, 28);
  if (width != 8 || height != GlyphRows || glyph_bytes != GlyphRows) {
    throw std::runtime_error("glyphs are not 8x16");
  }
  if (!(flags & 0x01)) throw std::runtime_error("no Unicode table");
  std::size_t at = header_size + static_cast<std::size_t>(count) * glyph_bytes;
  if (bytes.size() < at) throw std::runtime_error("truncated glyphs");
  Font font;
  for (std::size_t index = 0; index < count; ++index) {
    bool in_sequence = false;
    int position = 0;
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] != 0xFF) ++end;
    if (end == bytes.size()) throw std::runtime_error("truncated Unicode table");
    std::size_t pos = at;
    while (pos < end) {
      if (bytes[pos] == 0xFE) {
        in_sequence = true;
        ++pos;
        continue;
      }
      const kesh::utf8::Decoded decoded = kesh::utf8::DecodeFirst(
          std::string_view(reinterpret_cast<const char*>(bytes.data() + pos), end - pos));
      if (decoded.length == 0) throw std::runtime_error("malformed UTF-8 in the Unicode table");
      if (!in_sequence) {
        Assign(font, position++, decoded.character, bytes, header_size + index * glyph_bytes);
      }
      pos += decoded.length;
    }
    at = end + 1;
  }
  return font;
}

Font ReadPsf(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadGzipFile(path);
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) return ReadPsf1(bytes);
  if (bytes.size() >= 4 && Le32(bytes, 0) == 0x864AB572) return ReadPsf2(bytes);
  throw std::runtime_error("not a PSF font");
}

// Unifont's "CODE:HEX" lines; only the 8-wide glyphs (32 hex digits) fit a cell.
Font ReadUnifont(const std::string& path) {
  Font font;
  for (const std::string& line : tools::SplitLines(tools::ReadTextFile(path))) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || line.size() - colon - 1 != 2 * GlyphRows) continue;
    Glyph glyph;
    for (int row = 0; row < GlyphRows; ++row) {
      const int value = tools::ParseHexByte(std::string_view(line).substr(colon + 1 + 2 * row, 2));
      if (value < 0) throw std::runtime_error("bad glyph for " + line.substr(0, colon));
      glyph.push_back(static_cast<std::uint8_t>(value));
    }
    font.own.emplace(static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16)), glyph);
  }
  return font;
}

std::string FontSource(const std::uint8_t font[256][GlyphRows]) {
  std::string out = "// Generated at build time by font_tool from the system's console fonts.\n";
  out += "#include <cstdint>\n\nnamespace kesh::data {\n\n";
  out += "extern const std::uint8_t VgaFont[256][16];\nconst std::uint8_t VgaFont[256][16] = {\n";
  char buffer[8];
  for (int code = 0; code < 256; ++code) {
    out += "    {";
    for (int row = 0; row < GlyphRows; ++row) {
      std::snprintf(buffer, sizeof buffer, row ? ", 0x%02X" : "0x%02X", font[code][row]);
      out += buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%02X", code);
    out += std::string("},  // ") + buffer + "\n";
  }
  out += "};\n\n}  // namespace kesh::data\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool web_font = argc > 1 && std::string(argv[1]) == "--web-font";
  if (web_font) {
    --argc;
    ++argv;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: font_tool [--web-font] OUTPUT FONT.psf.gz... UNIFONT.hex\n");
    return 2;
  }
  std::vector<std::string> sources(argv + 2, argv + argc);
  std::vector<Font> fonts;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    try {
      fonts.push_back(i + 1 < sources.size() ? ReadPsf(sources[i]) : ReadUnifont(sources[i]));
    } catch (const std::exception& e) {
      tools::Fail(sources[i], 0, e.what());
    }
  }

  std::uint8_t font[256][GlyphRows] = {};  // code 00h stays blank
  for (int code = 1; code < 256; ++code) {
    const char32_t ch = kesh::data::Cp437ToUnicode[code];
    auto find = [&](GlyphMap Font::*table) -> const Glyph* {
      for (const Font& source : fonts) {
        const auto it = (source.*table).find(ch);
        if (it != (source.*table).end()) return &it->second;
      }
      return nullptr;
    };
    const Glyph* glyph = find(&Font::own);
    if (!glyph) glyph = find(&Font::stand_ins);
    if (!glyph) {
      char message[96];
      std::snprintf(message, sizeof message, "no 8x16 glyph for code %02Xh (U+%04X) in any font",
                    code, static_cast<unsigned>(ch));
      tools::Fail(argv[0], 0, message);
    }
    for (int row = 0; row < GlyphRows; ++row) font[code][row] = (*glyph)[row];
  }

  try {
    if (web_font) {
      std::vector<tools::BitmapGlyph> glyphs;
      for (int code = 1; code < 256; ++code) {
        glyphs.push_back({kesh::data::Cp437ToUnicode[code],
                          std::vector<std::uint8_t>(font[code], font[code] + 16)});
      }
      tools::WriteFileIfChanged(argv[1], tools::TrueTypeFont("KESH VGA", glyphs));
      return 0;
    }
    tools::WriteFileIfChanged(argv[1], FontSource(font));
  } catch (const std::exception& e) {
    tools::Fail(argv[1], 0, e.what());
  }
  return 0;
}
