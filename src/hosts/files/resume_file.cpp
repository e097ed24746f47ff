/*
 * Restores the last article, its line and the marks from a per-folder state file, and writes them
 * back as the reader moves on. The constructor reads and checks the file, Start hands the result
 * to the finder, Follow records the article at each wait and saves when it is left, and Finish
 * saves once more. The flag writable_ ties these together: once it is false, Save does nothing for
 * the rest of the run.
 */
#include "hosts/files/resume_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "hosts/common/printable.h"
#include "hosts/files/replace_file.h"

namespace hosts {
namespace {

// The name is relative, so the working directory must be the issue folder: category 2, item 5 is
// looked up as "article.2_5". The stamp is the size and the modification time in nanoseconds, 5 s
// and 7 ns giving 5000000007. Anything but a regular file gives an empty stamp.
ArticleStamp StampOf(ItemPlace item) {
  std::string name = "article.";
  name += static_cast<char>('0' + item.category);
  name += '_';
  name += static_cast<char>('0' + item.item);
  struct stat info;
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// The folder and those above it, each made as only its owner may enter.
bool MakeFolder(const std::string& folder, std::string* error) {
  // For "/home/u/state" this makes "/home", "/home/u" and then the whole path, where substr() with
  // npos takes everything. Folders that exist already are accepted and keep their permissions.
  for (std::size_t slash = 1; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = Printable(part, PathCharacters) + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<ResumeKeeper> OpenResumeKeeper() {
  char* real = ::realpath(".", nullptr);
  const std::string folder = real != nullptr ? real : "";
  std::free(real);
  // Without a real path there is no folder to file the state under, so the caller gets null and
  // must check for it.
  if (folder.empty()) return nullptr;
  return std::make_unique<ResumeKeeper>(
      ResumeFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")), folder);
}

ResumeKeeper::ResumeKeeper(std::string state_folder, std::string real_folder)
    : state_folder_(std::move(state_folder)) {
  state_.folder = std::move(real_folder);
  // Having no state folder is not reported: note_ stays empty and the run simply keeps nothing.
  if (state_folder_.empty()) {
    writable_ = false;
    return;
  }
  path_ = state_folder_ + "/" + ResumeFileName(state_.folder);
  struct stat info;
  if (::lstat(path_.c_str(), &info) != 0) {
    // A missing file is the ordinary first run and leaves the keeper writable. Any other error
    // means something may be there, so it must not be overwritten.
    if (errno != ENOENT) {
      writable_ = false;
      Note("cannot be read: " + std::string(std::strerror(errno)));
    }
    return;
  }
  std::string why;
  if (S_ISLNK(info.st_mode)) {
    why = "is a link";
  } else if (S_ISDIR(info.st_mode)) {
    why = "is a folder";
  } else if (!S_ISREG(info.st_mode)) {
    why = "is not a file";
  } else if (static_cast<std::size_t>(info.st_size) > ResumeFileLimit) {
    why = "is too large";
  }
  std::string text;
  if (why.empty()) {
    // The name may have changed since lstat(). O_NOFOLLOW refuses a link put there meanwhile, and
    // O_NONBLOCK keeps the open from hanging on a pipe.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      why = "cannot be read: " + std::string(std::strerror(errno));
    } else {
      char buffer[4096];
      for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = "cannot be read: " + std::string(std::strerror(errno));
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // The file can grow after its size was taken, so the limit is checked again on what was
        // really read.
        if (text.size() > ResumeFileLimit) {
          why = "is too large";
          break;
        }
      }
      ::close(fd);
    }
  }
  // Parsed into a separate state, so a refused file leaves state_ holding only the folder name.
  ResumeState read;
  if (why.empty() && !ParseResumeText(text, &read, &why)) {
  } else if (why.empty() && read.folder != state_.folder) {
    why = "belongs to another folder";
  }
  if (!why.empty()) {
    // What cannot be read as ours is left as it is.
    writable_ = false;
    Note(why);
    return;
  }
  state_ = std::move(read);
  ForgetChanged(&state_, StampOf);
}

void ResumeKeeper::Note(const std::string& line) {
  // Only the first problem is kept, since Finish returns a single line.
  if (note_.empty())
    note_ =
        "kesh: where you left off is not kept: " + Printable(path_, PathCharacters) + " " + line;
}

void ResumeKeeper::Start(const view::ReaderView& reader, Finder* finder) {
  finder->SetMarks(state_.marks);
  if (state_.last) finder->Offer(reader, *state_.last, state_.last_line);
}

void ResumeKeeper::Follow(const view::ReaderView& reader, const Finder& finder) {
  if (reader.screen == view::Screen::Pager && reader.pager.buffer != nullptr) {
    const ItemPlace item{reader.menu.category, reader.menu.item[reader.menu.category - 1]};
    state_.last = item;
    state_.last_line = reader.pager.top_line;
    state_.stamps[item] = StampOf(item);
    // Remembers that an article was open, so the first wait on another screen saves exactly once:
    // pager, pager, menu, menu writes one time, at the first menu.
    paging_ = true;
  } else if (std::exchange(paging_, false)) {
    Save(finder);
  }
}

std::string ResumeKeeper::Finish(const Finder& finder) {
  Save(finder);
  return note_;
}

void ResumeKeeper::Save(const Finder& finder) {
  if (!writable_) return;
  // The finder holds the current marks, so the list is rebuilt from it and marks removed there
  // disappear from the file too. An article that already has a stamp keeps it.
  state_.marks.clear();
  for (const auto& [item, marks] : finder.Marks()) {
    if (marks.empty()) continue;
    state_.marks[item] = marks;
    if (!state_.stamps.count(item)) state_.stamps[item] = StampOf(item);
  }
  std::string error;
  const std::string text = ResumeText(state_);
  if (!MakeFolder(state_folder_, &error) || !ReplaceFile(path_, text.data(), text.size(), &error)) {
    // One failed write ends all further attempts, so a full or read-only disk is not tried again
    // at each article left.
    writable_ = false;
    if (note_.empty()) note_ = "kesh: cannot keep where you left off: " + error;
  }
}

}  // namespace hosts
