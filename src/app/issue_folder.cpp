/*
 * Picks the folder the articles are read from and words the message when there is none. A named
 * folder is checked and then probed for articles, and its failure is final. Without a name the
 * candidate places are tried in turn and the first with an article wins. Both ways rest on the
 * same probe, which asks for the status of article names and opens none of them.
 */
#include "app/issue_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/quoted.h"
#include "data/menu_shape.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* ArticleNames = "article files (article.1_1 to article.5_7)";

enum class Holding { Articles, NoArticles, Unreadable };

// A missing name, or a folder under that name, only moves the probe on to the next. EACCES ends it
// at once and goes out through `failure`, so that a folder that may not be searched is not
// mistaken for one without articles.
Holding Look(const std::string& folder, int* failure, StatName stat_name) {
  for (int c = 1; c <= kesh::CategoryCount; ++c) {
    for (int i = 1; i <= kesh::ItemsPerCategory; ++i) {
      if (kesh::IsBlankSlot(c, i)) continue;
      struct stat info;
      if (stat_name((folder + "/" + ArticleName(c, i)).c_str(), &info) == 0) {
        // One is enough: a folder that let one be found lets every one be.
        if (S_ISREG(info.st_mode)) return Holding::Articles;
      } else if (errno == EACCES) {
        *failure = errno;
        return Holding::Unreadable;
      }
    }
  }
  return Holding::NoArticles;
}

// A folder that is there, is a folder, and can be listed and searched.
bool CheckFolder(const std::string& folder, std::string* error, StatName stat_name) {
  struct stat info;
  if (stat_name(folder.c_str(), &info) != 0) {
    *error = "cannot open the folder " + Quoted(folder) + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *error = Quoted(folder) + " is not a folder";
    return false;
  }
  // stat succeeds on a folder whose listing is refused, so opening it is what tests the read
  // permission. A missing search permission shows up later, in Look.
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    *error = "cannot read the folder " + Quoted(folder) + ": " + std::strerror(errno);
    return false;
  }
  ::closedir(listing);
  return true;
}

}  // namespace

std::string ArticleName(int category, int item) {
  return "article." + std::to_string(category) + "_" + std::to_string(item);
}

// The failure is dropped, so an unreadable place counts as holding none and the lookup goes on.
bool HoldsArticles(const std::string& folder) {
  int failure = 0;
  return Look(folder, &failure, ::stat) == Holding::Articles;
}

bool FindIssueFolder(const std::string& given, std::string* folder, std::string* error,
                     Where where) {
  return FindIssueFolder(given, folder, error, ::stat, where);
}

bool FindIssueFolder(const std::string& given, std::string* folder, std::string* error,
                     StatName stat_name, Where where) {
  // Each outcome of the switch returns, so a mistyped name gets its own message and never falls
  // through to another issue.
  if (!given.empty()) {
    if (!CheckFolder(given, error, stat_name)) return false;
    int failure = 0;
    switch (Look(given, &failure, stat_name)) {
      case Holding::Articles:
        *folder = given;
        return true;
      case Holding::Unreadable:
        *error = "cannot read the folder " + Quoted(given) + ": " + std::strerror(failure);
        return false;
      case Holding::NoArticles:
        *error = std::string("no ") + ArticleNames + " in " + Quoted(given);
        return false;
    }
  }
  std::vector<std::string> looked;
  if (where == Where::HereFirst) {
    if (HoldsArticles(".")) {
      *folder = ".";
      return true;
    }
    looked.push_back("the current folder");
  }
  const std::string executable = ExecutablePath();
  if (!executable.empty()) {
    const fs::path beside = fs::path(executable).parent_path();
    // Installed, the issue is in the data folder of the same prefix; in a build
    // folder, the build links the source tree's issue beside the program.
    const fs::path installed = (beside / KESH_ISSUE_FROM_PROGRAM).lexically_normal();
    const fs::path built = beside / "issue";
    for (const fs::path& place : {installed, built}) {
      std::error_code ignored;
      // A missing build issue is skipped and left out of the message.
      if (place == built && !fs::exists(place, ignored)) continue;
      if (HoldsArticles(place.string())) {
        *folder = place.string();
        return true;
      }
      looked.push_back(Quoted(place.string()));
    }
  }
  // The list is empty when the current folder was left out and the program's own path is unknown.
  if (looked.empty()) looked.push_back("the issue installed with kesh");
  *error = std::string("no ") + ArticleNames + " in ";
  // Three places read "A, in B or in C", two read "A or in B".
  for (std::size_t k = 0; k < looked.size(); ++k) {
    *error += (k == 0 ? "" : k + 1 == looked.size() ? " or in " : ", in ") + looked[k];
  }
  *error += "; name the issue's folder: kesh DIR";
  return false;
}

std::string ExecutablePath() {
  // The error_code overload keeps a failure from throwing; it becomes the empty path, for which
  // FindIssueFolder skips the places beside the program.
  std::error_code failed;
  fs::path self = fs::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : self.string();
}

}  // namespace app
