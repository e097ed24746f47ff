// kesh: the reader of KESH Magazine #2.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "app/headless_run.h"
#include "app/interactive.h"
#include "app/issue_folder.h"
#include "app/issue_grep.h"
#include "app/options.h"
#include "app/quoted.h"
#include "app/script_file.h"
#include "app/served.h"
#include "app/text_export.h"
#include "app/version.h"

namespace {

// A name given on the command line, made to mean the same after the change of
// folder below.
void Anchor(std::string* path) {
  // An empty name must stay empty, because RunHeadless reads it as no snapshot folder given. A
  // name that cannot be made absolute keeps its spelling.
  if (path->empty() || *path == "-") return;
  std::error_code failed;
  const std::filesystem::path anchored = std::filesystem::absolute(*path, failed);
  if (!failed) *path = anchored.string();
}

// The reader opens its articles by name alone, so it runs in the issue's folder.
bool EnterFolder(const std::string& folder, std::string* error) {
  // This moves the whole process, so any other relative name has to be anchored or used up before
  // the call.
  if (folder == "." || ::chdir(folder.c_str()) == 0) return true;
  *error = "kesh: cannot enter the folder " + app::Quoted(folder) + ": " + std::strerror(errno);
  return false;
}

}  // namespace

// Goes from the runs that need least to those that need most: help and version, then the exports,
// then the headless run, then terminal or window. Each branch returns its own status, and
// everything after the lookup can count on `folder` being set.
int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "kesh: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(app::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("kesh %s\n", app::VersionText());
    return 0;
  }
  // The lockdown comes before any folder is looked at, and its failure ends the run rather than
  // serving without it.
  if (options.served && !app::LockDownServed(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string folder;
  if (!app::FindIssueFolder(options.issue_dir, &folder, &error,
                            options.served ? app::Where::NotHere : app::Where::HereFirst)) {
    std::fprintf(stderr, "kesh: %s\n", error.c_str());
    return 1;
  }
  if (options.have_grep) {
    const char* no_colour = std::getenv("NO_COLOR");
    // Output to a pipe or file carries no colour sequences, and an empty NO_COLOR counts as not
    // set.
    const bool colour = ::isatty(STDOUT_FILENO) && (no_colour == nullptr || *no_colour == '\0');
    std::string text;
    const bool found = app::GrepIssue(options.grep_pattern, folder, colour, &text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Output is buffered, so a full disk may only show at the flush. Status 2 keeps such an error
    // apart from 1, which means no match, as with grep.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "kesh: cannot write the lines: %s\n", std::strerror(errno));
      return 2;
    }
    return found ? 0 : 1;
  }
  if (options.list || options.have_cat) {
    // ParseOptions refuses --list beside --cat, so only one of them fills the text.
    std::string text = options.list ? app::ListItems(folder) : std::string();
    if (options.have_cat && !app::CatItem(options.cat_item, folder, &text, &error)) {
      std::fprintf(stderr, "kesh: %s\n", error.c_str());
      return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "kesh: cannot write the text: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  // Both names are used after EnterFolder, when a relative one would point into the issue's
  // folder.
  Anchor(&options.snap_dir);
  Anchor(&options.record_file);
  if (options.host == app::HostChoice::Headless) {
    app::HeadlessRequest request;
    request.snap_dir = options.snap_dir;
    request.vga_present = !options.no_vga;
    // The script file is read before EnterFolder, so its name needs no anchoring.
    if (options.have_keys) {
      request.script = std::move(options.keys);
    } else if (!app::ReadScriptFile(options.script_file, &request.script, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    if (!EnterFolder(folder, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    // The message and the status are independent: whatever text comes back is printed, and the
    // status is passed on unchanged.
    const int status = app::RunHeadless(std::move(request), &error);
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    return status;
  }
  // The desktop is asked about only when no host was named; --window goes ahead without asking.
  const bool window = options.host == app::HostChoice::Window ||
                      (options.host == app::HostChoice::Automatic && app::WindowAvailable());
  // A terminal that can do nothing but add lines gets them; a served reader keeps the
  // full-screen terminal, whose limits and keys it was served with.
  if (const char* type = std::getenv("TERM");
      !window && !options.served && type != nullptr && std::strcmp(type, "dumb") == 0)
    options.plain = true;
  if (!EnterFolder(folder, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int status =
      window ? app::RunInWindow(options, &error) : app::RunInTerminal(options, &error);
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  return status;
}
