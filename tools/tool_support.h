// What the build-time generators share: reading sources, decoding UTF-8 into the PC
// character set, and writing byte tables as C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Throws std::runtime_error with "FILE: message".
std::string ReadTextFile(const std::string& path);
std::vector<std::uint8_t> ReadBinaryFile(const std::string& path);
void WriteFileIfChanged(const std::string& path, const std::string& contents);

// Decodes UTF-8 into code points; throws on malformed input.
std::vector<char32_t> DecodeUtf8(std::string_view text);
std::string EncodeUtf8(char32_t ch);

// Splits at LF, dropping one trailing CR per line; the last line may lack its LF.
std::vector<std::string> SplitLines(const std::string& text);

// A C++ definition `const std::uint8_t NAME[N] = {...};` inside namespace kesh; with
// `row`, the bytes go in braces of that many each, for a two-dimensional table.
std::string ByteTable(std::string_view declaration, const std::uint8_t* bytes, std::size_t n,
                      std::size_t row = 0);

// Reports "path:line: message" and exits with status 1.
[[noreturn]] void Fail(const std::string& path, int line, const std::string& message);

int ParseHexByte(std::string_view text);

// A UTF-8 text with LF (or CR LF) line ends as the PC stores it: code page 437 with
// CR LF, TABs kept. Characters outside the set, other control characters, and the
// glyphs whose codes are CR, LF and TAB (they would turn into line ends or TABs)
// are refused with the line they are on.
std::vector<std::uint8_t> ToDosText(const std::string& utf8,
                                    std::string* error);  // "0F" -> 15; -1 when not two hex digits

}  // namespace tools
