// Draws the program's icon from its one source, a square of letters, one letter a
// pixel: as a PNG of any size (each pixel of the result the average of the source
// squares it covers), as an SVG of one square a pixel, or as RGBA bytes in a C++
// table for the window to set as its own icon.
//
//   icon_tool SOURCE png SIZE OUTPUT
//   icon_tool SOURCE svg OUTPUT
//   icon_tool SOURCE table SIZE OUTPUT
#include <png.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tool_support.h"

namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Parses the letter drawing into an Icon and renders it in one of three forms. ReadIcon checks
// everything while reading, so the later steps index rows and legend without checks of their own.
// For svg, main hands the Icon straight to Svg, which keeps the source's own grid. For png and
// table, Resample first scales it to RGBA pixels, which go to WritePng or into a C++ byte table.
// Errors thrown on the way reach main, which prints them and returns 1.
struct Icon {
  int size = 0;
  std::map<char, Rgba> legend;  // '.' is transparent
  // Holds `size` strings of `size` letters, top row first, once ReadIcon returns.
  std::vector<std::string> rows;

  // The row comes first in the lookup, so y precedes x. A letter missing from the legend would
  // throw std::out_of_range.
  Rgba At(int x, int y) const { return legend.at(rows[y][x]); }
};

// Returns -1 for anything but a hex digit, which the caller must test before combining two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "icon N", then "L RRGGBB what it is" lines, then "rows", N rows of N letters, "end".
Icon ReadIcon(const std::string& path) {
  Icon icon;
  // Entered before reading, so rows may use '.' without a legend line; the legend branch refuses
  // to redefine it.
  icon.legend['.'] = {0, 0, 0, 0};
  enum class Part { Head, Legend, Rows, Done } part = Part::Head;
  const std::vector<std::string> lines = tools::SplitLines(tools::ReadTextFile(path));
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const int line_no = static_cast<int>(n) + 1;
    // Inside the rows nothing is skipped: '#' can be a legend letter there, and an empty line has
    // to fail the length check rather than vanish.
    if (part != Part::Rows && (line.empty() || line[0] == '#')) continue;
    switch (part) {
      case Part::Head:
        if (line.rfind("icon ", 0) != 0) tools::Fail(path, line_no, "expected 'icon SIZE'");
        // atoi gives 0 for text that is no number, which the range check then refuses.
        icon.size = std::atoi(line.c_str() + 5);
        if (icon.size < 1 || icon.size > 1024) tools::Fail(path, line_no, "a size of 1 to 1024");
        part = Part::Legend;
        break;
      case Part::Legend: {
        if (line == "rows") {
          part = Part::Rows;
          break;
        }
        // The length is tested first, so that the indexing stays inside the line. In "K 1A2B3C
        // outline" the letter is at 0, the digits at 2 to 7 and a space at 8.
        if (line.size() < 8 || line[1] != ' ' || line[0] == '.' ||
            (line.size() > 8 && line[8] != ' '))
          tools::Fail(path, line_no, "expected 'LETTER RRGGBB what it is'");
        Rgba colour = {0, 0, 0, 255};
        for (int k = 0; k < 3; ++k) {
          const int high = HexDigit(line[2 + 2 * k]), low = HexDigit(line[3 + 2 * k]);
          if (high < 0 || low < 0) tools::Fail(path, line_no, "a colour is six hex digits");
          colour[k] = static_cast<std::uint8_t>(high * 16 + low);
        }
        // emplace leaves an existing letter alone and reports false, which is how a repeat is
        // noticed.
        if (!icon.legend.emplace(line[0], colour).second)
          tools::Fail(path, line_no, "letter given twice");
        break;
      }
      case Part::Rows:
        if (line == "end") {
          if (static_cast<int>(icon.rows.size()) != icon.size)
            tools::Fail(path, line_no, "the icon has as many rows as its size");
          part = Part::Done;
          break;
        }
        if (static_cast<int>(line.size()) != icon.size)
          tools::Fail(path, line_no, "a row has as many letters as the icon's size");
        for (char letter : line) {
          if (icon.legend.count(letter) == 0)
            tools::Fail(path, line_no, std::string("letter '") + letter + "' is not in the legend");
        }
        icon.rows.push_back(line);
        break;
      case Part::Done:
        tools::Fail(path, line_no, "text after 'end'");
    }
  }
  // A source that stops early, in whatever part, is caught here, since only "end" after a full set
  // of rows leads to Done.
  if (part != Part::Done) tools::Fail(path, 0, "no rows ending in 'end'");
  return icon;
}

// How much of each source column (or row) the output's pixel `out` covers, at `size`.
std::vector<double> Coverage(int source, int size, int out) {
  // The weights sum to 1. Shrinking 3 columns to 2, pixel 0 spans 0 to 1.5, so column 0 gets 1 /
  // 1.5 = 2/3, column 1 gets 0.5 / 1.5 = 1/3 and column 2 none. When enlarging, a pixel may lie
  // wholly in one column, which then weighs 1.
  std::vector<double> weights(source, 0.0);
  const double from = static_cast<double>(out) * source / size;
  const double to = static_cast<double>(out + 1) * source / size;
  for (int k = 0; k < source; ++k) {
    const double overlap = std::min<double>(to, k + 1) - std::max<double>(from, k);
    if (overlap > 0) weights[k] = overlap / (to - from);
  }
  return weights;
}

// Averages with the colours weighted by their opacity, so that the transparent
// corners do not darken the edge.
std::vector<std::uint8_t> Resample(const Icon& icon, int size) {
  // Row by row from the top, four bytes a pixel in the order red, green, blue, opacity.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    const std::vector<double> down = Coverage(icon.size, size, y);
    for (int x = 0; x < size; ++x) {
      const std::vector<double> across = Coverage(icon.size, size, x);
      double sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < icon.size; ++sy) {
        if (down[sy] == 0) continue;
        for (int sx = 0; sx < icon.size; ++sx) {
          if (across[sx] == 0) continue;
          const Rgba c = icon.At(sx, sy);
          // A pixel half over opaque red 200 and half over '.' sums to red 100 and opacity 0.5.
          // Dividing gives back red 200, and the opacity is stored as 128.
          const double weight = down[sy] * across[sx] * c[3] / 255.0;
          for (int k = 0; k < 3; ++k) sum[k] += weight * c[k];
          sum[3] += weight;
        }
      }
      std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      // A pixel with no opaque source under it has a zero sum, so it is set to black instead of
      // being divided by zero. Adding 0.5 rounds to the nearest value.
      for (int k = 0; k < 3; ++k)
        out[k] = sum[3] > 0 ? static_cast<std::uint8_t>(sum[k] / sum[3] + 0.5) : 0;
      out[3] = static_cast<std::uint8_t>(sum[3] * 255.0 + 0.5);
    }
  }
  return pixels;
}

void WritePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int size) {
  // The smart pointer closes the file on the throwing paths as well as at the normal end.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error(path + ": cannot write");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // With no error handler given, libpng reports a failure by jumping back to this setjmp, which
  // then returns nonzero. The null test comes first because png_jmpbuf needs a valid png; a null
  // info covers a failure of either create call.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error(path + ": cannot write the PNG");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // libpng needs the header fields set before this call, and the rows must follow it from top to
  // bottom.
  png_write_info(png, info);
  for (int y = 0; y < size; ++y)
    png_write_row(png, &pixels[static_cast<std::size_t>(y) * size * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

// One path per colour, a rectangle per run of equal letters in a row, so that the
// squares of one colour meet without seams at any scale.
std::string Svg(const Icon& icon) {
  std::map<char, std::string> paths;
  for (int y = 0; y < icon.size; ++y) {
    // No step in the loop header: x moves on by the length of the run just found, which is at
    // least 1.
    for (int x = 0; x < icon.size;) {
      const char letter = icon.rows[y][x];
      int run = 1;
      while (x + run < icon.size && icon.rows[y][x + run] == letter) ++run;
      if (letter != '.') {
        // A run of 4 at column 3, row 5 becomes "M3 5h4v1h-4z": start at its top left corner, go
        // right 4, down 1, back 4 and close.
        paths[letter] += "M" + std::to_string(x) + " " + std::to_string(y) + "h" +
                         std::to_string(run) + "v1h-" + std::to_string(run) + "z";
      }
      x += run;
    }
  }
  const std::string size = std::to_string(icon.size);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" + size +
         "\" viewBox=\"0 0 " + size + " " + size + "\">\n";
  // '.' never enters the map, so transparent squares are simply not drawn. The map's order by
  // letter keeps the output the same from run to run.
  for (const auto& [letter, path] : paths) {
    const Rgba c = icon.legend.at(letter);
    // Exactly "#rrggbb" and the closing zero.
    char fill[8];
    std::snprintf(fill, sizeof fill, "#%02x%02x%02x", c[0], c[1], c[2]);
    out += std::string("<path fill=\"") + fill + "\" d=\"" + path + "\"/>\n";
  }
  return out + "</svg>\n";
}

// Text that is no number reads as 0 and is refused with the same message as a size out of range.
int ParseSize(const char* text) {
  const int size = std::atoi(text);
  if (size < 1 || size > 4096) throw std::runtime_error("a size of 1 to 4096 pixels");
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  // A missing kind becomes an empty string, which matches no form and leads to the usage text.
  const std::string kind = argc > 2 ? argv[2] : "";
  if (!((kind == "png" || kind == "table") && argc == 5) && !(kind == "svg" && argc == 4)) {
    std::fprintf(stderr,
                 "usage: icon_tool SOURCE png SIZE OUTPUT | SOURCE svg OUTPUT | "
                 "SOURCE table SIZE OUTPUT\n");
    return 2;
  }
  try {
    const Icon icon = ReadIcon(argv[1]);
    // Handled before the size is parsed, because in this form the third argument is the output
    // path.
    if (kind == "svg") {
      tools::WriteFileIfChanged(argv[3], Svg(icon));
      return 0;
    }
    const int size = ParseSize(argv[3]);
    const std::vector<std::uint8_t> pixels = Resample(icon, size);
    if (kind == "png") {
      WritePng(argv[4], pixels, size);
    } else {
      const std::string n = std::to_string(pixels.size());
      tools::WriteFileIfChanged(argv[4],
                                tools::ByteTable("extern const std::uint8_t IconPixels[" + n +
                                                     "];\nconst std::uint8_t IconPixels[" + n + "]",
                                                 pixels.data(), pixels.size()));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icon_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
