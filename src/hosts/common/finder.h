// Search, marks and going to a line, for a reader at a keyboard: all of it becomes
// the pager's and the menu's own keys.
//
// In the pager, / searches the article forward and ? backward, on a prompt; n and N
// go to the next and the previous match; m and a letter mark the top line, ' and the
// letter go back to it, and '' back to where the last jump (a search, a mark, Home or
// End) started. At the menu, / searches every article, opens the first hit at its
// line, and n and N then go on across articles. A match is brought to the top with
// the pager's keys unless it is in view already, and is highlighted until the next
// key. The host shows the prompt and the message where its hint line is.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/issue_search.h"
#include "reader_view/reader_view.h"

namespace hosts {

// A key as a host decoded it: its make code (0 for a character no PC key types) and
// the Unicode character it typed (0 for none).
struct TypedKey {
  std::uint8_t make_code;
  char32_t character;
};

// An item of the menu: category and item, from 1.
struct ItemPlace {
  std::uint8_t category = 0;
  std::uint8_t item = 0;
  bool operator==(const ItemPlace&) const = default;
  auto operator<=>(const ItemPlace&) const = default;
};

// A run of highlighted cells on the screen's row.
struct CellSpan {
  int row;
  int column;
  int count;
  bool operator==(const CellSpan&) const = default;
};

using MarkLines = std::map<char, std::uint16_t>;  // letter to top line

class Finder {
 public:
  // `issue` reads the articles for a search across the issue.
  explicit Finder(ArticleSource issue);

  // A typed key. True when the finder takes it, so that the program never sees it;
  // any keys it wants typed for the program are then waiting in Keys().
  bool Type(const view::ReaderView& reader, TypedKey key);

  // The program waits for a key and has none: the keys that go on towards where the
  // finder is going (an article opened by a search, then its line), if any. Empty
  // once the reader is there, or when it cannot be reached.
  std::vector<std::uint8_t> Keys(const view::ReaderView& reader);

  // Sets out to open the item and bring its line to the top (a place given at start).
  void Open(const view::ReaderView& reader, ItemPlace item, std::uint16_t line);

  // Offers to go on where the reader left off: the menu's selection moves to the
  // item by arrow keys, and Enter there opens it at the line. Any other item opens
  // at its top; once an article has been opened the offer is gone.
  void Offer(const view::ReaderView& reader, ItemPlace item, std::uint16_t line);
  // The hint for the offer while the menu's selection is on its item; empty otherwise.
  std::string OfferHint(const view::ReaderView& reader) const;

  bool Prompting() const { return wait_ == Wait::Pattern; }
  // "/pattern" or "?pattern" while the prompt is open; empty otherwise.
  std::string Prompt() const;
  // What the last search or jump said ("3/14", "not found", "from the top again"),
  // until the next key; empty for none.
  const std::string& Message() const { return message_; }
  // The cells of the match found last, on the screen as it is now, until the next key.
  std::vector<CellSpan> Highlight(const view::ReaderView& reader) const;

  // The marks of each article, kept with the resume state.
  const std::map<ItemPlace, MarkLines>& Marks() const { return marks_; }
  void SetMarks(std::map<ItemPlace, MarkLines> marks) { marks_ = std::move(marks); }

 private:
  enum class Wait : std::uint8_t { Nothing, Pattern, MarkToSet, MarkToJump };

  bool TypeInPager(const view::ReaderView& reader, TypedKey key);
  bool TypeAtMenu(const view::ReaderView& reader, TypedKey key);
  bool TypeInPrompt(const view::ReaderView& reader, TypedKey key);
  void Search(const view::ReaderView& reader, bool forward, bool fresh);
  void SearchArticle(const view::ReaderView& reader, bool forward, bool fresh);
  void SearchIssue(const view::ReaderView& reader, bool forward, bool fresh);
  // Brings the line of the paged article to the top unless `match` is in view.
  void GoToLine(const view::ReaderView& reader, std::uint16_t line, std::optional<TextMatch> match);
  void SetOut(const view::ReaderView& reader, ItemPlace item, std::uint16_t line);

  ArticleSource issue_;
  Wait wait_ = Wait::Nothing;
  bool prompt_forward_ = true;
  std::u32string typed_;
  std::u32string pattern_;
  bool forward_ = true;
  bool across_issue_ = false;
  std::vector<IssueHit> hits_;  // of the pattern, in the issue or in one article
  ItemPlace hits_of_;           // the article of an article search's hits
  int current_ = -1;            // the hit found last
  std::string message_;
  std::optional<TextMatch> shown_;  // highlighted in the paged article
  std::vector<std::uint8_t> keys_;  // typed for the program, still to go
  // Where the finder is going: an item to open, then a line to bring to the top.
  std::optional<ItemPlace> goal_item_;
  std::uint16_t goal_line_ = 0;
  std::optional<TextMatch> goal_match_;
  std::map<ItemPlace, MarkLines> marks_;
  std::optional<std::uint16_t> jumped_from_;  // for ''
  std::optional<ItemPlace> offered_;
  std::uint16_t offered_line_ = 0;
};

}  // namespace hosts
