#include "tool_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "data/cp437.h"
#include "text/utf8.h"

namespace tools {

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::uint8_t> ReadBinaryFile(const std::string& path) {
  // ReadTextFile opens in binary mode, so line ends arrive unchanged, and converting to unsigned
  // keeps each byte's bits.
  std::string text = ReadTextFile(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// An existing file that already holds the contents is not opened for writing, so its modification
// time stays as it was. The inner block closes the reading stream before the same path is
// truncated.
void WriteFileIfChanged(const std::string& path, const std::string& contents) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == contents) return;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error(path + ": cannot write");
  out << contents;
  if (!out) throw std::runtime_error(path + ": write failed");
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  // A character takes at least one byte, so the byte count is an upper bound.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const kesh::utf8::Decoded decoded = kesh::utf8::DecodeFirst(text.substr(i));
    // The throw also keeps the loop finite, since a zero length would never move i on.
    if (decoded.length == 0) {
      throw std::runtime_error(std::string(decoded.cut_short ? "truncated" : "malformed") +
                               " UTF-8 at byte " + std::to_string(i));
    }
    out.push_back(decoded.character);
    i += decoded.length;
  }
  return out;
}

std::string EncodeUtf8(char32_t ch) {
  return kesh::utf8::Encode(ch);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // Without a last LF this passes the end and stops the loop. "a\n\nb" gives three lines, "a\n"
    // one, and empty text none.
    start = end + 1;
  }
  return lines;
}

std::string ByteTable(std::string_view declaration, const std::uint8_t* bytes, std::size_t n,
                      std::size_t row) {
  std::string out = "// Generated at build time; edit the source in src/data instead.\n";
  out += "#include <cstdint>\n\nnamespace kesh {\n\n";
  out += std::string(declaration) + " = {";
  // An entry such as " 0xFF," takes 6 characters and the closing null, 7 in all.
  char buffer[8];
  for (std::size_t i = 0; i < n; ++i) {
    if (row != 0 && i % row == 0) out += i == 0 ? "\n  {" : "\n  },\n  {";
    if (i % 16 == 0) out += "\n   ";
    std::snprintf(buffer, sizeof buffer, " 0x%02X,", bytes[i]);
    out += buffer;
  }
  // The loop closes a row only when it opens the next, which leaves the last one open.
  if (row != 0) out += "\n  },";
  out += "\n};\n\n}  // namespace kesh\n";
  return out;
}

void Fail(const std::string& path, int line, const std::string& message) {
  if (line > 0) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, message.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), message.c_str());
  }
  std::exit(1);
}

int ParseHexByte(std::string_view text) {
  if (text.size() != 2) return -1;
  int value = 0;
  for (char c : text) {
    int digit = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// An empty result also comes from empty input, so only the error text tells failure apart. It is
// not cleared on success, and the pointer must not be null.
std::vector<std::uint8_t> ToDosText(const std::string& utf8, std::string* error) {
  std::vector<std::uint8_t> out;
  std::vector<char32_t> text;
  try {
    text = DecodeUtf8(utf8);
  } catch (const std::exception& e) {
    *error = e.what();
    return {};
  }
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t ch = text[i];
    // The LF that follows writes both bytes, so copying this CR would double it.
    if (ch == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
    if (ch == U'\n') {
      out.push_back(0x0D);
      out.push_back(0x0A);
      ++line;
      continue;
    }
    if (ch == U'\t') {
      out.push_back(0x09);
      continue;
    }
    const int code = kesh::data::UnicodeToCp437(ch);
    // U+266A, the eighth note, is glyph 0x0D in the PC's set, and a reader of the text would take
    // it for a CR.
    if (code < 0 || code == 0x09 || code == 0x0A || code == 0x0D) {
      *error = "line " + std::to_string(line) + ": character U+" + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(ch));
        return std::string(hex);
      }() + (code < 0 ? " is not in code page 437" : " would be a control byte");
      return {};
    }
    out.push_back(static_cast<std::uint8_t>(code));
  }
  return out;
}

}  // namespace tools
