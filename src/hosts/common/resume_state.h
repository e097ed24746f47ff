// Where a reader left an issue: the last article read and its top line, and the
// marks of each article, with the size and time each article had then, so that an
// article changed since forgets its places. Kept as a small text file per issue
// folder; one that is not exactly of this form is not read at all.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/finder.h"

namespace hosts {

struct ArticleStamp {
  std::int64_t size = -1;  // -1: the article is not there
  std::int64_t modified_ns = 0;
  bool operator==(const ArticleStamp&) const = default;
};

struct ResumeState {
  std::string folder;  // the issue folder's real path
  std::optional<ItemPlace> last;
  std::uint16_t last_line = 0;  // from 0
  std::map<ItemPlace, ArticleStamp> stamps;
  std::map<ItemPlace, MarkLines> marks;
  bool operator==(const ResumeState&) const = default;
};

constexpr std::size_t ResumeFileLimit = 64 * 1024;

std::string ResumeText(const ResumeState& state);
// False, with `why` ("is corrupt", "is from another version"), for any text that
// ResumeText did not write.
bool ParseResumeText(std::string_view text, ResumeState* state, std::string* why);

// Drops the line and the marks of every article whose stamp is not its stamp now.
void ForgetChanged(ResumeState* state, const std::function<ArticleStamp(ItemPlace)>& now);

// The folder for the state files: $XDG_STATE_HOME/kesh, or ~/.local/state/kesh where
// that is not set or not absolute; empty when neither can be found.
std::string ResumeFolder(const char* xdg_state_home, const char* home);
// The file's name for an issue folder's real path: its last part, made safe, and a
// hash of the whole path.
std::string ResumeFileName(const std::string& real_folder);

// What the menu's hint says for the offer: Enter: continue "TITLE" at line N.
std::string ContinueHint(ItemPlace item, std::uint16_t line);

}  // namespace hosts
