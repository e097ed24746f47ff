#include "viewer/article_loader.h"

#include <algorithm>

#include "data/menu_shape.h"
#include "machine/machine.h"
#include "reader_state/menu_state.h"
#include "viewer/text_buffer.h"

namespace kesh {

alignas(16) std::uint8_t ArticleBuffer[2 + ArticleCapacity];
std::size_t ArticleTextEnd = TextStart;
char ArticleFileName[12] = "article.R_R";

namespace {
constexpr int CategoryDigitAt = 8;
constexpr int ItemDigitAt = 10;
}  // namespace

bool LoadArticle() {
  const std::uint8_t c = MenuState.CurrentCategory;
  const std::uint8_t i = MenuState.CurrentItem[c - 1];
  ArticleFileName[CategoryDigitAt] = static_cast<char>('0' + c);
  // The two slots that the menu shows blank are never opened.
  if (IsBlankSlot(c, i)) return false;
  ArticleFileName[ItemDigitAt] = static_cast<char>('0' + i);

  std::uint16_t handle;
  if (!machine::OpenFile(ArticleFileName, &handle)) return false;
  std::uint16_t n = 0;
  const bool read = machine::ReadFile(handle, ArticleBuffer + TextStart, ArticleCapacity, &n);
  machine::CloseFile(handle);
  // A failed read leaves the buffer as it was, and the article is not shown.
  if (!read) return false;

  const std::uint8_t* text = ArticleBuffer + TextStart;
  StoreLineCount(ArticleBuffer,
                 static_cast<std::uint16_t>(std::count(text, text + n, CarriageReturn)));
  ArticleTextEnd = TextStart + n;
  return true;
}

}  // namespace kesh
