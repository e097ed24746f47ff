// The command line.
#pragma once

#include <chrono>
#include <string>

#include "hosts/common/conveniences.h"
#include "hosts/terminal/terminal_abilities.h"

namespace app {

enum class HostChoice { Automatic, Terminal, Window, Headless };

struct Options {
  bool help = false;
  bool version = false;
  HostChoice host = HostChoice::Automatic;
  std::string keys;         // --keys SCRIPT
  std::string script_file;  // --script FILE ("-" is standard input)
  bool have_keys = false;
  std::string snap_dir;
  bool no_vga = false;
  bool plain = false;       // --plain, or TERM=dumb: the terminal in lines that only get added
  std::string record_file;  // --record FILE: the session as a headless script
  // --terminal-graphics auto|off|kitty|sixel
  hosts::GraphicsRequest terminal_graphics = hosts::GraphicsRequest::Auto;
  // --no-hints, --exact-keys (no reader keys, no mouse), --scale fit|integer, --speak
  hosts::Conveniences conveniences;
  std::string issue_dir;  // [DIR]: the folder of the article files; empty: look for one
  bool list = false;      // --list: the menu's items with their titles and file sizes
  std::string cat_item;   // --cat C.I: that article as UTF-8 text
  bool have_cat = false;
  std::string grep_pattern;  // --grep PATTERN: the issue's lines that hold it
  bool have_grep = false;
  std::string open_place;  // --open C.I[:LINE]: start in that article at that line
  int open_category = 0, open_item = 0, open_line = 0;  // the line from 0
  bool fresh = false;  // --fresh: neither read nor write where the last reading was
  // --served: for readers who reach kesh through a server (an SSH ForceCommand), who
  // must find no way to a shell, to a file or to another folder.
  bool served = false;
  std::chrono::seconds idle_limit{0};     // --idle-limit TIME
  std::chrono::seconds session_limit{0};  // --session-limit TIME
};

// "90", "90s", "10m", "2h" or "1d" as a time of at least a second and at most 30
// days; false when it is none of these.
bool ParseDuration(const std::string& text, std::chrono::seconds* duration);
// A time as the end of a session names it: "10 minutes", "1 hour", "90 seconds".
std::string DurationText(std::chrono::seconds duration);

// Fills `options`; on a bad command line returns false with a one-line message.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

std::string HelpText();

}  // namespace app
