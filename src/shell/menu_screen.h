// Drawing the menu: copies of the stored screens and highlights written as
// attributes, straight into text memory.
#pragma once

namespace kesh {

void RestoreBar();
void HighlightCategory();
void ClearItemArea();
void DrawItemList();
void HighlightItem();

}  // namespace kesh
