// --list and --cat: the issue as plain text, for screen readers, grep and copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace app {

// Every item of the menu as a line: "C.I", the title as the menu shows it and the
// size of its file in bytes ("missing" or "not a file" instead); a blank slot is
// its number alone.
std::string ListItems(const std::string& folder);

// Item `item` ("C.I") of the issue in `folder` as the pager shows it, in `text`.
// Refuses what the reader refuses (a blank slot, a name beyond the menu, a file that
// is not a regular file) and a file it cannot read, with a one-line message.
bool CatItem(const std::string& item, const std::string& folder, std::string* text,
             std::string* error);

// The bytes of a text as the pager shows them, in UTF-8: a CR and the byte after it
// end a line (LF), a TAB stays a TAB, and every other byte is its code page 437
// glyph, so that no byte of an article can act on a terminal.
std::string ShownText(const std::uint8_t* bytes, std::size_t count);

}  // namespace app
