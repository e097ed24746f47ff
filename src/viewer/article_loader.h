// Loading the menu's current item from its article file into the ArticleBuffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kesh {

constexpr std::size_t ArticleCapacity = 65520;  // text bytes; the whole buffer is 65,522

// Static for the whole run and never cleared: a load writes the line count and the
// bytes it read; the bytes beyond keep what they held.
extern std::uint8_t ArticleBuffer[2 + ArticleCapacity];

// Where the last loaded text ends (offset one past its last byte).
extern std::size_t ArticleTextEnd;

// "article.R_R" with the category and item digits in place of the two R's.
extern char ArticleFileName[12];

// Reads the current item's file; false when the item is a blank slot or the file
// cannot be opened or read. The buffer changes only on success.
bool LoadArticle();

}  // namespace kesh
