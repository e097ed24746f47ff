/*
 * Finds the folder for screenshots and builds their file names. PicturesFolder reads the user-dirs
 * file and hands its text to PicturesEntry, which unquotes and expands the setting; an empty
 * result there leads on to the Pictures folder and then to home itself.
 */
#include "hosts/window/pictures_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hosts {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HomeFolder() {
  std::string home = Environment("HOME");
  // An empty HOME is treated like a missing one: the user database is asked next, and the current
  // folder is the last resort.
  if (home.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid())) home = entry->pw_dir;
  }
  return home.empty() ? "." : home;
}

// The shell's double-quoted string as the user-dirs file writes it.
bool Unquote(const std::string& text, std::string* value) {
  if (text.size() < 2 || text.front() != '"') return false;
  value->clear();
  for (std::size_t i = 1; i < text.size(); ++i) {
    // A backslash makes the next character literal, so an escaped quote does not end the string.
    if (text[i] == '\\' && i + 1 < text.size()) {
      *value += text[++i];
    } else if (text[i] == '"') {
      // After the closing quote only blanks may follow; other text makes the whole value invalid.
      return text.find_first_not_of(" \t\r", i + 1) == std::string::npos;
    } else {
      *value += text[i];
    }
  }
  return false;
}

}  // namespace

std::string PicturesEntry(const std::string& user_dirs, const std::string& home) {
  std::istringstream lines(user_dirs);
  std::string line, found;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(lines, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value;
    if (!Unquote(line.substr(start + key.size()), &value)) continue;
    // Only "$HOME/..." and absolute paths are allowed; the last setting wins.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
      // Drops the five characters of "$HOME": with home "/home/u", "$HOME/Shots" becomes
      // "/home/u/Shots".
      found = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      found = value;
    }
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  return found;
}

std::string PicturesFolder(const std::string& home, const std::string& config_home) {
  const std::string config = config_home.empty() ? home + "/.config" : config_home;
  std::ifstream file(config + "/user-dirs.dirs");
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    const std::string entry = PicturesEntry(text.str(), home);
    if (!entry.empty()) return entry;
  }
  std::error_code ignored;
  // The error code overload keeps a missing or unreadable folder from throwing; it simply counts
  // as not there.
  if (std::filesystem::is_directory(home + "/Pictures", ignored)) return home + "/Pictures";
  return home;
}

std::string PicturesFolder() {
  const std::string home = HomeFolder();
  return PicturesFolder(home, Environment("XDG_CONFIG_HOME"));
}

std::string ScreenshotName(const std::tm& local_time, int nth) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local_time);
  std::string name = std::string("kesh-") + stamp;
  if (nth > 1) name += "-" + std::to_string(nth);
  return name + ".png";
}

}  // namespace hosts
