// The search over every article of the issue, in the menu's order, and the article
// files as the reader opens them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/text_match.h"

namespace hosts {

// The text bytes of item `category`.`item` (as the loader reads them: at most its
// buffer's 65,520), or false when it cannot be read or is a blank slot.
using ArticleSource = std::function<bool(int category, int item, std::vector<std::uint8_t>* bytes)>;

// Reads "article.C_I" in `folder` ("" for the current folder): a regular file only,
// never stalled by a FIFO under the name.
bool ReadArticleFile(const std::string& folder, int category, int item,
                     std::vector<std::uint8_t>* bytes);

struct IssueHit {
  std::uint8_t category;
  std::uint8_t item;
  TextMatch match;
  bool operator==(const IssueHit&) const = default;
};

// Every match in every article that can be read, article by article in the menu's
// order (1.1, 1.2, ... 5.7).
std::vector<IssueHit> SearchIssue(const ArticleSource& source, std::u32string_view pattern);

}  // namespace hosts
