/*
 * Turns a reading place into lines of text and back, and names the file that holds them.
 * ResumeText writes a header, the folder, then the last, article and mark lines; ParseResumeText
 * takes the lines after the header in any order but refuses an unknown, malformed or repeated one.
 * A mark or a last place needs an article line for the same item, since ForgetChanged finds
 * outdated places through the stamps.
 */
#include "hosts/common/resume_state.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

#include "data/menu_shape.h"
#include "hosts/common/screen_words.h"

namespace hosts {
namespace {

constexpr std::string_view Header = "kesh reading place 1";
constexpr std::string_view HeaderStem = "kesh reading place ";

std::string Place(ItemPlace item) {
  return std::to_string(item.category) + "." + std::to_string(item.item);
}

// A place is exactly a digit, a dot and a digit, each digit from 1 up to the menu's count. A blank
// slot is refused as well, though *item has been written by then.
bool ReadPlace(const std::string& text, ItemPlace* item) {
  if (text.size() != 3 || text[1] != '.' || text[0] < '1' || text[0] > '0' + kesh::CategoryCount ||
      text[2] < '1' || text[2] > '0' + kesh::ItemsPerCategory)
    return false;
  *item = {static_cast<std::uint8_t>(text[0] - '0'), static_cast<std::uint8_t>(text[2] - '0')};
  return !kesh::IsBlankSlot(item->category, item->item);
}

bool ReadNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t* value) {
  // The limit of 19 characters counts a minus sign too; INT64_MAX itself has 19 digits.
  if (text.empty() || text.size() > 19) return false;
  std::int64_t v = 0;
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const int digit = text[i] - '0';
    // Tested before the multiplication, because signed overflow is undefined: v * 10 + digit fits
    // exactly when v is no larger than this quotient.
    if (v > (INT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  if (negative) v = -v;
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

std::string ResumeText(const ResumeState& state) {
  std::string out(Header);
  out += "\nfolder " + state.folder + "\n";
  if (state.last)
    out += "last " + Place(*state.last) + " " + std::to_string(state.last_line) + "\n";
  for (const auto& [item, stamp] : state.stamps)
    out += "article " + Place(item) + " " + std::to_string(stamp.size) + " " +
           std::to_string(stamp.modified_ns) + "\n";
  for (const auto& [item, marks] : state.marks) {
    for (const auto& [letter, line] : marks)
      out += "mark " + Place(item) + " " + letter + " " + std::to_string(line) + "\n";
  }
  return out;
}

// On false the state may already hold the lines read before the bad one, so the result has to be
// looked at before the state is used.
bool ParseResumeText(std::string_view text, ResumeState* state, std::string* why) {
  *state = {};
  const std::size_t first_end = text.find('\n');
  const std::string_view first = text.substr(0, first_end);
  if (first != Header) {
    *why =
        first.substr(0, HeaderStem.size()) == HeaderStem ? "is from another version" : "is corrupt";
    return false;
  }
  *why = "is corrupt";
  // A header with no newline after it passes the comparison above and is stopped here, as is a
  // text cut off in the middle of its last line.
  if (first_end == std::string_view::npos || text.back() != '\n') return false;
  std::istringstream lines(std::string(text.substr(first_end + 1)));
  bool have_folder = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("folder ", 0) == 0) {
      if (have_folder) return false;
      // The rest of the line is taken whole instead of being split into words, so a path with
      // blanks in it survives.
      state->folder = line.substr(7);
      have_folder = !state->folder.empty();
      if (!have_folder) return false;
      continue;
    }
    const std::vector<std::string> words = Words(line);
    if (words.empty()) return false;
    ItemPlace item;
    std::int64_t a = 0, b = 0;
    // A line is stored only when its kind, word count, place and ranges are right and nothing was
    // stored for it before; one failed test sends it on to the final return false.
    if (words[0] == "last" && words.size() == 3 && !state->last && ReadPlace(words[1], &item) &&
        ReadNumber(words[2], 0, UINT16_MAX, &a)) {
      state->last = item;
      state->last_line = static_cast<std::uint16_t>(a);
    } else if (words[0] == "article" && words.size() == 4 && ReadPlace(words[1], &item) &&
               !state->stamps.count(item) && ReadNumber(words[2], -1, INT32_MAX, &a) &&
               ReadNumber(words[3], INT64_MIN / 2, INT64_MAX / 2, &b)) {
      state->stamps[item] = {a, b};
    } else if (words[0] == "mark" && words.size() == 4 && ReadPlace(words[1], &item) &&
               words[2].size() == 1 && std::isalpha(static_cast<unsigned char>(words[2][0])) &&
               ReadNumber(words[3], 0, UINT16_MAX, &a) && !state->marks[item].count(words[2][0])) {
      state->marks[item][words[2][0]] = static_cast<std::uint16_t>(a);
    } else {
      return false;
    }
  }
  if (!have_folder) return false;
  // Every place belongs to an article whose stamp is kept.
  if (state->last && !state->stamps.count(*state->last)) return false;
  // Checked after the last line has been read, so a mark may stand before its article line.
  for (const auto& [item, marks] : state->marks) {
    if (!state->stamps.count(item)) return false;
  }
  why->clear();
  return true;
}

// Goes through the stamps: an equal one stays, a different one is erased with its marks and, if it
// was the last article read, with that place too. The loop goes on from the iterator that erase
// returns, since the erased one is no longer valid.
void ForgetChanged(ResumeState* state, const std::function<ArticleStamp(ItemPlace)>& now) {
  for (auto it = state->stamps.begin(); it != state->stamps.end();) {
    if (now(it->first) == it->second) {
      ++it;
      continue;
    }
    if (state->last == it->first) state->last.reset();
    state->marks.erase(it->first);
    it = state->stamps.erase(it);
  }
}

// A relative path counts as unset, so an XDG_STATE_HOME of "state" falls through to the home
// folder.
std::string ResumeFolder(const char* xdg_state_home, const char* home) {
  if (xdg_state_home != nullptr && xdg_state_home[0] == '/')
    return std::string(xdg_state_home) + "/kesh";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/kesh";
  return {};
}

// For "/home/issue 2" the name is "issue_2-", sixteen hex digits and ".state". The last part is
// cut to 40 characters; a path that ends in a slash, such as "/" itself, has no last part and gets
// "root".
std::string ResumeFileName(const std::string& real_folder) {
  // FNV-1a over the whole path tells apart folders of the same last name.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : real_folder) hash = (hash ^ c) * 0x100000001b3ULL;
  const std::size_t slash = real_folder.find_last_of('/');
  std::string last = slash == std::string::npos ? real_folder : real_folder.substr(slash + 1);
  std::string name;
  for (char c : last) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    if (name.size() < 40) name += plain ? c : '_';
  }
  if (name.empty()) name = "root";
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return name + "-" + hex + ".state";
}

std::string ContinueHint(ItemPlace item, std::uint16_t line) {
  // The title is the menu's own, in quotes as the hint shows it.
  std::string hint = "Enter: continue ";
  hint += '"';
  hint += ItemTitle(item.category, item.item);
  hint += '"';
  return hint + " at line " + std::to_string(line + 1);
}

}  // namespace hosts
