/*
 * Turns typed keys into searches, marks and jumps, and those into key codes for the program to
 * read. Type sends a key to the open prompt, or else by screen to the pager or the menu; the codes
 * that result wait in keys_ until Keys hands them over. Opening an article takes two rounds:
 * SetOut queues the way through the menu and notes a goal, and a later Keys call, with the article
 * open, gives the way to its line. Both kinds of search share hits_ and current_, and
 * across_issue_ tells which kind n and N continue.
 */
#include "hosts/common/finder.h"

#include <utility>

#include "data/cp437.h"
#include "data/menu_shape.h"
#include "hosts/common/line_keys.h"
#include "hosts/common/page_layout.h"
#include "hosts/common/reader_keys.h"
#include "hosts/common/resume_state.h"
#include "machine/machine.h"
#include "text/utf8.h"

namespace hosts {
namespace {

namespace scan = machine::scan;

// The menu's selection also names the article in the pager. The category counts from 1, so it must
// not be 0 here.
ItemPlace PagedItem(const view::ReaderView& reader) {
  const std::uint8_t category = reader.menu.category;
  return {category, reader.menu.item[category - 1]};
}

// Only ASCII letters pass, so a mark's name fits the char that keys the marks.
bool IsLetter(char32_t ch) {
  return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z');
}

// The shorter way round a list that wraps, from `from` to `to` (both from 1).
void Reach(int from, int to, int size, std::uint8_t back, std::uint8_t forward,
           std::vector<std::uint8_t>* keys) {
  // The remainder can be negative in C++, hence the added size. In a list of 6, going from 1 to 5
  // is 4 ahead or 2 back, so two back keys are queued; a tie goes forward.
  const int ahead = ((to - from) % size + size) % size;
  if (ahead == 0) return;
  const bool go_forward = ahead <= size - ahead;
  keys->insert(keys->end(), static_cast<std::size_t>(go_forward ? ahead : size - ahead),
               go_forward ? forward : back);
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t ch : text) kesh::utf8::Append(ch, &out);
  return out;
}

}  // namespace

Finder::Finder(ArticleSource issue) : issue_(std::move(issue)) {}

bool Finder::Type(const view::ReaderView& reader, TypedKey key) {
  // The open prompt comes before everything else, so that letters such as n or m are typed into
  // the pattern and not obeyed.
  if (wait_ == Wait::Pattern) return TypeInPrompt(reader, key);
  message_.clear();
  shown_.reset();
  if (reader.screen != view::Screen::Menu) offered_.reset();
  if (reader.screen == view::Screen::Pager) return TypeInPager(reader, key);
  if (reader.screen == view::Screen::Menu) return TypeAtMenu(reader, key);
  return false;
}

bool Finder::TypeInPrompt(const view::ReaderView& reader, TypedKey key) {
  if (key.make_code == scan::Esc) {
    wait_ = Wait::Nothing;
  } else if (key.make_code == scan::Enter) {
    wait_ = Wait::Nothing;
    // An empty pattern searches again for the last one, in the new direction.
    if (!typed_.empty()) pattern_ = typed_;
    if (pattern_.empty()) return true;
    forward_ = prompt_forward_;
    // The screen on which Enter is pressed decides the scope, and n and N keep to it until the
    // next prompt is entered.
    across_issue_ = reader.screen == view::Screen::Menu;
    Search(reader, forward_, true);
  } else if (key.make_code == machine::scan::Backspace) {
    if (typed_.empty()) {
      wait_ = Wait::Nothing;
    } else {
      typed_.pop_back();
    }
  } else if (key.character >= 0x20 && key.character != 0x7F) {
    typed_ += key.character;
  }
  // Keys without a use here are taken too, so none leaks to the program while the prompt is open.
  return true;
}

bool Finder::TypeAtMenu(const view::ReaderView& reader, TypedKey key) {
  // This Enter is kept from the program, because SetOut queues one of its own together with the
  // line to go to.
  if (key.make_code == scan::Enter && offered_ && PagedItem(reader) == *offered_) {
    SetOut(reader, *offered_, offered_line_);
    offered_.reset();
    return true;
  }
  if (key.character == U'/' || key.character == U'?') {
    wait_ = Wait::Pattern;
    prompt_forward_ = key.character == U'/';
    typed_.clear();
    return true;
  }
  // After a search within one article, n and N at the menu are not taken and go on to the program.
  if ((key.character == U'n' || key.character == U'N') && across_issue_ && !hits_.empty()) {
    Search(reader, key.character == U'n' ? forward_ : !forward_, false);
    return true;
  }
  return false;
}

bool Finder::TypeInPager(const view::ReaderView& reader, TypedKey key) {
  const ItemPlace item = PagedItem(reader);
  const std::uint16_t top = reader.pager.top_line;
  if (wait_ == Wait::MarkToSet) {
    // The wait ends with whatever key comes next; one that is not a letter just cancels the mark.
    wait_ = Wait::Nothing;
    if (IsLetter(key.character)) marks_[item][static_cast<char>(key.character)] = top;
    return true;
  }
  if (wait_ == Wait::MarkToJump) {
    wait_ = Wait::Nothing;
    std::optional<std::uint16_t> line;
    if (key.character == U'\'') {
      line = jumped_from_;
    } else if (IsLetter(key.character)) {
      const auto marks = marks_.find(item);
      if (marks != marks_.end()) {
        const auto mark = marks->second.find(static_cast<char>(key.character));
        if (mark != marks->second.end()) line = mark->second;
      }
      if (!line) message_ = "no mark " + Utf8(std::u32string(1, key.character));
    }
    if (line) {
      jumped_from_ = top;
      keys_ = KeysToLine(reader.pager, PageSettled(reader.pager), *line);
    }
    return true;
  }
  switch (key.character) {
    case U'/':
    case U'?':
      wait_ = Wait::Pattern;
      prompt_forward_ = key.character == U'/';
      typed_.clear();
      return true;
    case U'n':
    case U'N':
      // N reverses the prompt's direction, so after a ? search n goes backward and N forward.
      if (!pattern_.empty()) Search(reader, key.character == U'n' ? forward_ : !forward_, false);
      return true;
    case U'm':
      wait_ = Wait::MarkToSet;
      return true;
    case U'\'':
      wait_ = Wait::MarkToJump;
      return true;
    default:
      break;
  }
  // Home and End are jumps, by their own keys or the letters that stand for them.
  std::uint8_t acts_as = key.make_code;
  // The key is translated only to see whether it jumps; it still goes to the program, as the false
  // below tells the caller.
  if (key.character != 0 && key.character < 0x80) {
    if (const std::optional<KeyTap> tap =
            ReaderKey(reader, static_cast<std::uint8_t>(key.character)))
      acts_as = tap->make_code;
  }
  if (acts_as == scan::Home || acts_as == scan::End) jumped_from_ = top;
  // Any other key may move the window: the next n searches from where it is then.
  if (!across_issue_) current_ = -1;
  return false;
}

void Finder::Search(const view::ReaderView& reader, bool forward, bool fresh) {
  if (across_issue_) {
    SearchIssue(reader, forward, fresh);
  } else {
    SearchArticle(reader, forward, fresh);
  }
}

void Finder::SearchArticle(const view::ReaderView& reader, bool forward, bool fresh) {
  const view::PagerLines& pager = reader.pager;
  if (pager.buffer == nullptr) return;
  const ItemPlace item = PagedItem(reader);
  // n in another article looks for the same pattern there afresh, since the kept hits belong to
  // the article in hits_of_.
  if (fresh || hits_of_ != item) {
    hits_.clear();
    // The searched text starts two bytes into the buffer while text_end counts from the buffer's
    // start; the test keeps the unsigned subtraction from wrapping.
    const std::size_t size = pager.text_end > 2 ? pager.text_end - 2 : 0;
    for (const TextMatch& match : FindMatches(pager.buffer + 2, size, pattern_))
      hits_.push_back({item.category, item.item, match});
    hits_of_ = item;
    current_ = -1;
  }
  if (hits_.empty()) {
    message_ = "not found";
    return;
  }
  const int count = static_cast<int>(hits_.size());
  int next = -1;
  bool wrapped = false;
  if (current_ >= 0) {
    next = current_ + (forward ? 1 : -1);
  } else if (forward) {
    next = 0;
    while (next < count && hits_[static_cast<std::size_t>(next)].match.line < pager.top_line)
      ++next;
  } else {
    next = count - 1;
    while (next >= 0 && hits_[static_cast<std::size_t>(next)].match.line >= pager.top_line) --next;
  }
  if (next >= count) next = 0, wrapped = true;
  if (next < 0) next = count - 1, wrapped = true;
  current_ = next;
  const IssueHit& hit = hits_[static_cast<std::size_t>(next)];
  message_ = std::to_string(next + 1) + "/" + std::to_string(count);
  if (wrapped) message_ += forward ? " · from the top again" : " · from the bottom again";
  GoToLine(reader, hit.match.line, hit.match);
}

void Finder::SearchIssue(const view::ReaderView& reader, bool forward, bool fresh) {
  if (fresh) {
    hits_ = hosts::SearchIssue(issue_, pattern_);
    // Items count from 1, so this empty place matches no article and an article search will not
    // reuse the issue's hits.
    hits_of_ = {};
    current_ = -1;
  }
  if (hits_.empty()) {
    message_ = "not found";
    return;
  }
  const int count = static_cast<int>(hits_.size());
  int next = current_ < 0 ? (forward ? 0 : count - 1) : current_ + (forward ? 1 : -1);
  bool wrapped = false;
  if (next >= count) next = 0, wrapped = true;
  if (next < 0) next = count - 1, wrapped = true;
  current_ = next;
  const IssueHit& hit = hits_[static_cast<std::size_t>(next)];
  message_ = std::to_string(next + 1) + "/" + std::to_string(count) + " in " +
             std::to_string(hit.category) + "." + std::to_string(hit.item);
  if (wrapped) message_ += forward ? " · from the top again" : " · from the bottom again";
  const ItemPlace item{hit.category, hit.item};
  if (reader.screen == view::Screen::Pager && PagedItem(reader) == item) {
    GoToLine(reader, hit.match.line, hit.match);
    return;
  }
  SetOut(reader, item, hit.match.line);
  // Must follow SetOut, which clears goal_match_.
  goal_match_ = hit.match;
}

void Finder::GoToLine(const view::ReaderView& reader, std::uint16_t line,
                      std::optional<TextMatch> match) {
  const view::PagerLines& pager = reader.pager;
  shown_ = match;
  if (pager.buffer == nullptr) return;
  const std::vector<std::size_t> starts = LineStarts(pager.buffer, pager.text_end);
  const bool settled = PageSettled(pager);
  // The page is laid out only when the pager has settled; before that, top_line need not be what
  // the screen shows.
  if (settled && match && line < starts.size()) {
    // A match in view stays where it is.
    const PageLayout page =
        LayOutPage(pager.buffer, pager.text_end, pager.top_line, starts[pager.top_line]);
    // Cells hold offsets into the buffer, negative where they show no text. Finding the match's
    // first byte is enough to count it as in view.
    const std::size_t first = starts[line] + match->column;
    for (const auto& row : page.shown) {
      for (std::int32_t offset : row) {
        if (offset >= 0 && static_cast<std::size_t>(offset) == first) return;
      }
    }
  }
  keys_ = KeysToLine(pager, settled, line);
  // With no keys to send the window stays, and the place kept for '' must stay too.
  if (!keys_.empty()) jumped_from_ = pager.top_line;
}

void Finder::SetOut(const view::ReaderView& reader, ItemPlace item, std::uint16_t line) {
  keys_.clear();
  // The arrows work only at the menu, so an open article is left first.
  if (reader.screen == view::Screen::Pager) keys_.push_back(scan::Esc);
  Reach(reader.menu.category, item.category, kesh::CategoryCount, scan::Left, scan::Right, &keys_);
  // Each category has its own selected item, so the distance is counted from the target category's
  // selection, and the category keys must come first.
  Reach(reader.menu.item[item.category - 1], item.item, kesh::ItemsPerCategory, scan::Up,
        scan::Down, &keys_);
  keys_.push_back(scan::Enter);
  goal_item_ = item;
  goal_line_ = line;
  goal_match_.reset();
}

void Finder::Open(const view::ReaderView& reader, ItemPlace item, std::uint16_t line) {
  SetOut(reader, item, line);
}

void Finder::Offer(const view::ReaderView& reader, ItemPlace item, std::uint16_t line) {
  // The same way as SetOut's but without Enter or a goal: the selection moves and nothing opens.
  // No Esc is queued, so the menu must be on screen.
  keys_.clear();
  Reach(reader.menu.category, item.category, kesh::CategoryCount, scan::Left, scan::Right, &keys_);
  Reach(reader.menu.item[item.category - 1], item.item, kesh::ItemsPerCategory, scan::Up,
        scan::Down, &keys_);
  offered_ = item;
  offered_line_ = line;
}

std::string Finder::OfferHint(const view::ReaderView& reader) const {
  if (!offered_ || reader.screen != view::Screen::Menu || PagedItem(reader) != *offered_) return {};
  return ContinueHint(*offered_, offered_line_);
}

std::vector<std::uint8_t> Finder::Keys(const view::ReaderView& reader) {
  if (reader.screen != view::Screen::Menu) offered_.reset();
  // Queued keys go out all at once. The goal is looked at only on a later call, when the program
  // has read them and waits again.
  if (!keys_.empty()) return std::exchange(keys_, {});
  if (!goal_item_) return {};
  // The goal is dropped before the check, so a failed opening is not tried again.
  const ItemPlace item = *std::exchange(goal_item_, std::nullopt);
  // An article that did not open leaves the reader at the menu: nothing more to do.
  if (reader.screen != view::Screen::Pager || PagedItem(reader) != item) return {};
  shown_ = goal_match_;
  // The article has just opened at its top.
  return KeysToLine(reader.pager, true, goal_line_);
}

std::string Finder::Prompt() const {
  if (wait_ != Wait::Pattern) return {};
  return (prompt_forward_ ? "/" : "?") + Utf8(typed_);
}

std::vector<CellSpan> Finder::Highlight(const view::ReaderView& reader) const {
  const view::PagerLines& pager = reader.pager;
  if (!shown_ || reader.screen != view::Screen::Pager || pager.buffer == nullptr) return {};
  const std::vector<std::size_t> starts = LineStarts(pager.buffer, pager.text_end);
  if (shown_->line >= starts.size() || pager.top_line >= starts.size()) return {};
  // Laid out anew at each call, so the cells follow the window's present top line.
  const PageLayout page =
      LayOutPage(pager.buffer, pager.text_end, pager.top_line, starts[pager.top_line]);
  const std::size_t first = starts[shown_->line] + shown_->column;
  const std::size_t last = first + shown_->length;
  std::vector<CellSpan> spans;
  for (int r = 0; r < PageRows; ++r) {
    for (int c = 0; c < PageColumns; ++c) {
      const std::int32_t offset = page.shown[r][c];
      if (offset < 0 || static_cast<std::size_t>(offset) < first ||
          static_cast<std::size_t>(offset) >= last)
        continue;
      // Screen rows and columns: the window's text starts at row 1, column 1.
      if (!spans.empty() && spans.back().row == r + 1 &&
          spans.back().column + spans.back().count == c + 1) {
        ++spans.back().count;
      } else {
        spans.push_back({r + 1, c + 1, 1});
      }
    }
  }
  return spans;
}

}  // namespace hosts
