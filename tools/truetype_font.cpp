/*
 * Builds a TrueType font file in memory from bitmap glyphs 8 pixels wide and 16 high. TrueTypeFont
 * sorts the glyphs, has OutlineOf turn each into rectangles and GlyphData serialise them, and
 * collects offsets, bounds and maxima on the way. The header and metric tables come after that
 * loop because they need its totals. The tables are then joined behind a directory, and the check
 * sum adjustment is patched in last, since it covers the whole file.
 */
#include "truetype_font.h"

#include <algorithm>
#include <array>
#include <map>

namespace tools {
namespace {

constexpr int Rows = 16, Columns = 8;
constexpr int Unit = 64;  // font units a pixel
// The em is 1024 units and the advance 512. The ascender, 768, and the descender, -256, together
// span exactly one em, so lines set without a gap touch.
constexpr int UnitsPerEm = Rows * Unit;
constexpr int Advance = Columns * Unit;
constexpr int DescentRows = 4;  // the VGA's glyphs stand on their 12th row
constexpr int Ascender = (Rows - DescentRows) * Unit;
constexpr int Descender = -DescentRows * Unit;

// Big-endian writing, as the format has it.
struct Bytes {
  std::string data;
  void U8(int v) { data += static_cast<char>(v & 0xFF); }
  // Only the low 16 bits are kept, so negative values come out in two's complement: -256 becomes
  // FF 00.
  void U16(int v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(std::uint32_t v) {
    U16(static_cast<int>(v >> 16));
    U16(static_cast<int>(v & 0xFFFF));
  }
  void Pad() {
    while (data.size() % 4 != 0) U8(0);
  }
};

// Adds the table up as big-endian 32-bit words, wrapping on overflow. Bytes past the end count as
// zero, so the sum is the same before and after Pad.
std::uint32_t CheckSum(const std::string& table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::size_t at = i + k;
      word = (word << 8) | (at < table.size() ? static_cast<std::uint8_t>(table[at]) : 0u);
    }
    sum += word;
  }
  return sum;
}

struct Box {
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

// A glyph's outline: a rectangle for each run of pixels in a row that the rows
// below repeat, clockwise, as TrueType fills.
struct Outline {
  std::vector<std::array<int, 4>> rectangles;  // x0, y0, x1, y1 in font units
  Box box;
  int points() const { return static_cast<int>(rectangles.size()) * 4; }
};

// Scans downwards, keeping in `growing` each open run of pixels with the row it began on. A run
// with the same two ends as an open one inherits its top; an open run missing from the current row
// is closed there, with that row as exclusive bottom. Bits 0x3C in rows 2 and 3 give span 2 to 6,
// closed at row 4: x 128 to 384, y 512 to 640.
Outline OutlineOf(const BitmapGlyph& glyph) {
  Outline outline;
  std::map<std::pair<int, int>, int> growing;  // runs still going down: their top rows
  auto close = [&](int from, int to, int top, int bottom) {
    outline.rectangles.push_back(
        {from * Unit, Ascender - bottom * Unit, to * Unit, Ascender - top * Unit});
  };
  // One blank row past the end closes the runs that reach the bottom. The glyph must supply all 16
  // rows, as they are indexed unchecked.
  for (int row = 0; row <= Rows; ++row) {
    std::map<std::pair<int, int>, int> runs;
    const int bits = row < Rows ? glyph.rows[row] : 0;
    for (int column = 0; column < Columns;) {
      if (!(bits & (0x80 >> column))) {
        ++column;
        continue;
      }
      int end = column;
      while (end < Columns && (bits & (0x80 >> end))) ++end;
      const auto span = std::make_pair(column, end);
      const auto found = growing.find(span);
      // Both ends must match: 0x3C above 0x7C makes two rectangles that share an edge, not one.
      runs[span] = found != growing.end() ? found->second : row;
      column = end;
    }
    for (const auto& [span, top] : growing) {
      if (!runs.count(span)) close(span.first, span.second, top, row);
    }
    growing = runs;
  }
  bool first = true;
  for (const auto& r : outline.rectangles) {
    // Starting from the default zeros would stretch the box to the origin, giving x_min 0 for a
    // glyph that begins at 128.
    if (first) {
      outline.box = {r[0], r[1], r[2], r[3]};
      first = false;
    }
    outline.box.x_min = std::min(outline.box.x_min, r[0]);
    outline.box.y_min = std::min(outline.box.y_min, r[1]);
    outline.box.x_max = std::max(outline.box.x_max, r[2]);
    outline.box.y_max = std::max(outline.box.y_max, r[3]);
  }
  return outline;
}

std::string GlyphData(const Outline& outline) {
  Bytes out;
  // No bytes at all makes two neighbouring loca offsets equal, which is how the format marks a
  // glyph without an outline.
  if (outline.rectangles.empty()) return {};
  out.U16(static_cast<int>(outline.rectangles.size()));
  out.U16(outline.box.x_min);
  out.U16(outline.box.y_min);
  out.U16(outline.box.x_max);
  out.U16(outline.box.y_max);
  // The index of each contour's last point: 3, 7, 11 and so on.
  for (std::size_t i = 0; i < outline.rectangles.size(); ++i) out.U16(static_cast<int>(4 * i + 3));
  out.U16(0);                                               // no instructions
  for (int i = 0; i < outline.points(); ++i) out.U8(0x01);  // on the curve, 16-bit deltas
  // Clockwise: up the left side, along the top, down the right side.
  std::vector<std::pair<int, int>> points;
  for (const auto& r : outline.rectangles) {
    points.push_back({r[0], r[1]});
    points.push_back({r[0], r[3]});
    points.push_back({r[2], r[3]});
    points.push_back({r[2], r[1]});
  }
  // Coordinates are stored as differences from the previous point, running on from one contour to
  // the next, all x before all y. The rectangle 128, 512, 384, 640 as the first contour gives x
  // 128, 0, 256, 0 and y 512, 128, 0, -128.
  int last = 0;
  for (const auto& point : points) {
    out.U16(point.first - last);
    last = point.first;
  }
  last = 0;
  for (const auto& point : points) {
    out.U16(point.second - last);
    last = point.second;
  }
  out.Pad();
  return out.data;
}

std::string NameTable(const std::string& family) {
  const std::pair<int, std::string> names[] = {
      {1, family}, {2, "Regular"}, {3, family + " Regular"}, {4, family}, {6, family},
  };
  Bytes records, strings;
  for (const auto& [id, text] : names) {
    std::string name = text;
    // A PostScript name may not contain spaces.
    if (id == 6) name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    records.U16(3);  // Windows
    records.U16(1);  // Unicode BMP
    records.U16(0x409);
    records.U16(id);
    records.U16(static_cast<int>(2 * name.size()));
    records.U16(static_cast<int>(strings.data.size()));
    // Each byte becomes one 16-bit unit, so the family name has to be ASCII.
    for (char ch : name) strings.U16(static_cast<unsigned char>(ch));
  }
  Bytes out;
  out.U16(0);
  out.U16(static_cast<int>(std::size(names)));
  // The strings start after the 6-byte header and five records of 12 bytes, at 66.
  out.U16(6 + static_cast<int>(records.data.size()));
  return out.data + records.data + strings.data;
}

// Format 4, one segment a character, and the closing one.
std::string CmapTable(const std::vector<std::pair<char32_t, int>>& characters) {
  // Characters must be in ascending order, because readers search the segments by end code, and
  // below 0xFFFF, which the closing segment uses.
  const int segments = static_cast<int>(characters.size()) + 1;
  int power = 1, log = 0;
  // Finds the largest power of two not above the segment count, for the binary search fields: 257
  // segments give 512, 8 and 2.
  while (power * 2 <= segments) {
    power *= 2;
    ++log;
  }
  Bytes sub;
  sub.U16(4);
  // Seven header fields and a padding word make 16 bytes; each segment adds one word to each of
  // four arrays.
  sub.U16(16 + 8 * segments);
  sub.U16(0);
  sub.U16(2 * segments);
  sub.U16(2 * power);
  sub.U16(log);
  sub.U16(2 * segments - 2 * power);
  for (const auto& [ch, id] : characters) sub.U16(static_cast<int>(ch));
  sub.U16(0xFFFF);
  sub.U16(0);
  for (const auto& [ch, id] : characters) sub.U16(static_cast<int>(ch));
  sub.U16(0xFFFF);
  // Readers add this to the character modulo 65536 to get the glyph. For U+0041 as glyph 3 it is
  // 0xFFC2, and 0x41 + 0xFFC2 wraps to 3.
  for (const auto& [ch, id] : characters) sub.U16((id - static_cast<int>(ch)) & 0xFFFF);
  // Maps 0xFFFF to glyph 0, the missing glyph.
  sub.U16(1);
  // A zero range offset means that the delta alone gives the glyph.
  for (int i = 0; i < segments; ++i) sub.U16(0);
  Bytes out;
  out.U16(0);
  out.U16(1);
  out.U16(3);
  out.U16(1);
  out.U32(12);
  return out.data + sub.data;
}

}  // namespace

std::string TrueTypeFont(const std::string& family, const std::vector<BitmapGlyph>& glyphs) {
  // Glyph 0 is the missing glyph, left empty; then the characters in Unicode order.
  std::vector<BitmapGlyph> sorted = glyphs;
  // The cmap's segments and the first and last characters in OS/2 rely on this order.
  std::sort(sorted.begin(), sorted.end(),
            [](const BitmapGlyph& a, const BitmapGlyph& b) { return a.character < b.character; });
  // The one default outline is glyph 0, so the characters are numbered from 1.
  std::vector<Outline> outlines(1);
  std::vector<std::pair<char32_t, int>> characters;
  for (const BitmapGlyph& glyph : sorted) {
    outlines.push_back(OutlineOf(glyph));
    characters.push_back({glyph.character, static_cast<int>(outlines.size()) - 1});
  }
  const int count = static_cast<int>(outlines.size());

  Bytes glyf, loca, hmtx;
  Box all;
  int max_points = 0, max_contours = 0;
  bool any = false;
  for (const Outline& outline : outlines) {
    // Taken before the data is appended, so it is where this glyph starts.
    loca.U32(static_cast<std::uint32_t>(glyf.data.size()));
    glyf.data += GlyphData(outline);
    hmtx.U16(Advance);
    // The bearing equals the outline's own left edge, which keeps the pixels in their columns of
    // the cell.
    hmtx.U16(outline.rectangles.empty() ? 0 : outline.box.x_min);
    if (outline.rectangles.empty()) continue;
    // Seeded from the first glyph that has an outline; empty ones are passed over, as their zero
    // box would widen the bounds.
    if (!any) all = outline.box;
    any = true;
    all.x_min = std::min(all.x_min, outline.box.x_min);
    all.y_min = std::min(all.y_min, outline.box.y_min);
    all.x_max = std::max(all.x_max, outline.box.x_max);
    all.y_max = std::max(all.y_max, outline.box.y_max);
    max_points = std::max(max_points, outline.points());
    max_contours = std::max(max_contours, static_cast<int>(outline.rectangles.size()));
  }
  // One entry more than there are glyphs, since a glyph's length is the difference between
  // neighbouring offsets.
  loca.U32(static_cast<std::uint32_t>(glyf.data.size()));

  Bytes head;
  head.U32(0x00010000);
  head.U32(0x00010000);
  head.U32(0);  // the whole font's check sum goes here
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);
  head.U16(UnitsPerEm);
  for (int i = 0; i < 4; ++i) head.U32(0);  // created, modified
  head.U16(all.x_min);
  head.U16(all.y_min);
  head.U16(all.x_max);
  head.U16(all.y_max);
  head.U16(0);
  head.U16(8);
  head.U16(2);
  head.U16(1);  // long offsets in loca
  head.U16(0);

  Bytes hhea;
  hhea.U32(0x00010000);
  hhea.U16(Ascender);
  hhea.U16(Descender);
  hhea.U16(0);
  hhea.U16(Advance);
  hhea.U16(all.x_min);
  // With one advance for all glyphs, the smallest right bearing belongs to the one reaching
  // furthest right.
  hhea.U16(Advance - all.x_max);
  hhea.U16(all.x_max);
  hhea.U16(1);
  hhea.U16(0);
  hhea.U16(0);
  for (int i = 0; i < 4; ++i) hhea.U16(0);
  hhea.U16(0);
  // Every glyph has its own width entry in hmtx, even though the widths are equal.
  hhea.U16(count);

  Bytes maxp;
  maxp.U32(0x00010000);
  maxp.U16(count);
  maxp.U16(max_points);
  maxp.U16(max_contours);
  maxp.U16(0);
  maxp.U16(0);
  maxp.U16(2);
  for (int i = 0; i < 8; ++i) maxp.U16(0);

  Bytes os2;
  os2.U16(4);
  os2.U16(Advance);
  os2.U16(400);
  os2.U16(5);
  os2.U16(0);
  // Subscripts and superscripts are half size, moved 2 pixels down and 6 up; the last pair is the
  // strikeout's thickness and height.
  for (int v : {Advance / 2, UnitsPerEm / 2, 0, Unit * 2, Advance / 2, UnitsPerEm / 2, 0, Unit * 6,
                Unit, Unit * 5})
    os2.U16(v);
  os2.U16(0);                                              // family class
  for (int v : {2, 0, 5, 9, 0, 0, 0, 0, 0, 0}) os2.U8(v);  // monospaced
  os2.U32(0x00000003);                                     // Latin and Latin-1
  os2.U32(0);
  os2.U32(0);
  os2.U32(0);
  for (char ch : std::string("KESH")) os2.U8(ch);
  os2.U16(0x0040);  // regular
  // At least one glyph is required, because front and back of an empty vector are undefined. The
  // field has 16 bits, hence the cap.
  os2.U16(static_cast<int>(std::min<char32_t>(characters.front().first, 0xFFFF)));
  os2.U16(static_cast<int>(std::min<char32_t>(characters.back().first, 0xFFFF)));
  os2.U16(Ascender);
  os2.U16(Descender);
  os2.U16(0);
  os2.U16(Ascender);
  // This field counts downwards as a positive number, unlike the descender above, so -256 is
  // written as 256.
  os2.U16(-Descender);
  os2.U32(0x00000001);
  os2.U32(0x80000000u);  // code page 437
  os2.U16(7 * Unit);
  os2.U16(9 * Unit);
  os2.U16(0);
  os2.U16(' ');
  os2.U16(1);

  Bytes post;
  post.U32(0x00030000);
  post.U32(0);
  post.U16(-2 * Unit);
  post.U16(Unit);
  post.U32(1);  // fixed pitch
  for (int i = 0; i < 4; ++i) post.U32(0);

  // Directory entries must be sorted by tag in byte order, capitals first; a new table has to go
  // in its sorted place.
  std::vector<std::pair<std::string, std::string>> tables = {
      {"OS/2", os2.data},          {"cmap", CmapTable(characters)},
      {"glyf", glyf.data},         {"head", head.data},
      {"hhea", hhea.data},         {"hmtx", hmtx.data},
      {"loca", loca.data},         {"maxp", maxp.data},
      {"name", NameTable(family)}, {"post", post.data},
  };
  const int table_count = static_cast<int>(tables.size());
  int power = 1, log = 0;
  // The same search fields as in the cmap, in 16-byte entries: ten tables give 128, 3 and 32.
  while (power * 2 <= table_count) {
    power *= 2;
    ++log;
  }
  Bytes font;
  font.U32(0x00010000);
  font.U16(table_count);
  font.U16(16 * power);
  font.U16(log);
  font.U16(16 * table_count - 16 * power);
  // Table data begins after the 12-byte header and the 16-byte entries, at 172 for ten tables.
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t head_at = 0;
  std::string body;
  for (const auto& [tag, data] : tables) {
    for (char ch : tag) font.U8(ch);
    font.U32(CheckSum(data));
    font.U32(static_cast<std::uint32_t>(offset));
    // The length leaves out the padding, while the offset below advances by the padded size to
    // keep every table on a multiple of four.
    font.U32(static_cast<std::uint32_t>(data.size()));
    if (tag == "head") head_at = offset;
    Bytes padded{data};
    padded.Pad();
    body += padded.data;
    offset += padded.data.size();
  }
  std::string file = font.data + body;
  // Must be computed while the field in head still holds zero. Head's own directory sum was also
  // taken with zero there, as the format requires.
  const std::uint32_t adjustment = 0xB1B0AFBAu - CheckSum(file);
  // The field lies 8 bytes into head, after two 32-bit values, and is written highest byte first.
  for (int k = 0; k < 4; ++k)
    file[head_at + 8 + k] = static_cast<char>((adjustment >> (24 - 8 * k)) & 0xFF);
  return file;
}

}  // namespace tools
