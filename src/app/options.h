// The command line.
#pragma once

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
};

// Fills `options`; on a bad command line returns false with a one-line message.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

std::string HelpText();

}  // namespace app
