#include "app/options.h"

#include <cstring>

#include "hosts/common/printable.h"

namespace app {
namespace {

// "--name VALUE" or "--name=VALUE".
bool TakeValue(int argc, char** argv, int* i, const char* name, std::string* value,
               std::string* error, bool* matched) {
  const std::size_t length = std::strlen(name);
  const char* arg = argv[*i];
  if (std::strncmp(arg, name, length) != 0) return true;
  if (arg[length] == '=') {
    *value = arg + length + 1;
  } else if (arg[length] == '\0') {
    if (*i + 1 >= argc) {
      *error = std::string("option ") + name + " needs a value";
      return false;
    }
    *value = argv[++*i];
  } else {
    return true;
  }
  *matched = true;
  return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  bool chose_host = false;
  auto choose = [&](HostChoice host, const char* arg) {
    if (chose_host && options->host != host) {
      *error = std::string("option ") + arg + " conflicts with another host option";
      return false;
    }
    chose_host = true;
    options->host = host;
    return true;
  };
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    bool matched = false;
    // The folder of the articles; after "--" a name may begin with '-'.
    if (options_ended || arg.empty() || arg[0] != '-') {
      if (!options->issue_dir.empty()) {
        *error = "unexpected argument '" + arg + "'";
        return false;
      }
      if (arg.empty()) {
        *error = "the issue's folder has an empty name";
        return false;
      }
      options->issue_dir = arg;
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options->help = true;
      continue;
    }
    if (arg == "--version") {
      options->version = true;
      continue;
    }
    if (arg == "--no-vga") {
      options->no_vga = true;
      continue;
    }
    if (arg == "--plain") {
      options->plain = true;
      continue;
    }
    if (arg == "--list") {
      options->list = true;
      continue;
    }
    if (!TakeValue(argc, argv, &i, "--cat", &options->cat_item, error, &matched)) return false;
    if (matched) {
      options->have_cat = true;
      continue;
    }
    if (arg == "--no-hints") {
      options->conveniences.hints = false;
      options->chose_conveniences = true;
      continue;
    }
    if (arg == "--speak") {
      options->conveniences.speak = true;
      options->chose_speech = true;
      continue;
    }
    if (arg == "--exact-keys") {
      options->conveniences.reader_keys = false;
      options->conveniences.mouse = false;
      options->chose_conveniences = true;
      continue;
    }
    if (arg == "--headless" || arg == "--terminal" || arg == "--window") {
      HostChoice host = arg == "--headless"   ? HostChoice::Headless
                        : arg == "--terminal" ? HostChoice::Terminal
                                              : HostChoice::Window;
      if (!choose(host, argv[i])) return false;
      continue;
    }
    if (!TakeValue(argc, argv, &i, "--keys", &options->keys, error, &matched)) return false;
    if (matched) {
      options->have_keys = true;
      continue;
    }
    if (!TakeValue(argc, argv, &i, "--script", &options->script_file, error, &matched))
      return false;
    if (matched) {
      if (options->script_file.empty()) {
        *error = "option --script needs a file name";
        return false;
      }
      options->have_script = true;
      continue;
    }
    if (!TakeValue(argc, argv, &i, "--snap-dir", &options->snap_dir, error, &matched)) return false;
    if (matched) {
      if (options->snap_dir.empty()) {
        *error = "option --snap-dir needs a folder name";
        return false;
      }
      continue;
    }
    std::string scale;
    if (!TakeValue(argc, argv, &i, "--scale", &scale, error, &matched)) return false;
    if (matched) {
      if (scale != "fit" && scale != "integer") {
        *error = "option --scale takes 'fit' or 'integer'";
        return false;
      }
      options->conveniences.scale = scale == "fit" ? hosts::Scale::Fit : hosts::Scale::Integer;
      options->chose_scale = true;
      continue;
    }
    std::string graphics;
    if (!TakeValue(argc, argv, &i, "--terminal-graphics", &graphics, error, &matched)) return false;
    if (matched) {
      using hosts::GraphicsRequest;
      if (graphics == "auto") {
        options->terminal_graphics = GraphicsRequest::Auto;
      } else if (graphics == "off") {
        options->terminal_graphics = GraphicsRequest::Off;
      } else if (graphics == "kitty") {
        options->terminal_graphics = GraphicsRequest::Kitty;
      } else if (graphics == "sixel") {
        options->terminal_graphics = GraphicsRequest::Sixel;
      } else {
        *error = "option --terminal-graphics takes 'auto', 'off', 'kitty' or 'sixel'";
        return false;
      }
      options->chose_terminal_graphics = true;
      continue;
    }
    if (!TakeValue(argc, argv, &i, "--record", &options->record_file, error, &matched))
      return false;
    if (matched) {
      if (options->record_file.empty()) {
        *error = "option --record needs a file name";
        return false;
      }
      continue;
    }
    *error = "unknown option '" + hosts::Printable(arg) + "'; try 'kesh --help'";
    return false;
  }
  if (options->help || options->version) return true;
  if (options->list || options->have_cat) {
    const char* name = options->list ? "--list" : "--cat";
    if (options->list && options->have_cat) {
      *error = "options --list and --cat exclude each other";
      return false;
    }
    // The text export runs no reader, so nothing that shapes a run applies to it.
    if (chose_host || options->have_keys || options->have_script || !options->snap_dir.empty() ||
        !options->record_file.empty() || options->no_vga || options->plain ||
        options->chose_conveniences || options->chose_speech || options->chose_scale ||
        options->chose_terminal_graphics) {
      *error = std::string("option ") + name + " takes no other option, only a folder";
      return false;
    }
    return true;
  }
  if (options->have_keys && options->have_script) {
    *error = "options --keys and --script exclude each other";
    return false;
  }
  const bool scripted = options->have_keys || options->have_script;
  if (options->host == HostChoice::Headless && !scripted) {
    *error = "option --headless needs --keys SCRIPT or --script FILE";
    return false;
  }
  if (options->host != HostChoice::Headless && (scripted || !options->snap_dir.empty())) {
    *error = std::string("option ") +
             (options->have_keys     ? "--keys"
              : options->have_script ? "--script"
                                     : "--snap-dir") +
             " needs --headless";
    return false;
  }
  if (!options->record_file.empty() && options->host == HostChoice::Headless) {
    *error = "option --record needs a terminal or a window";
    return false;
  }
  if (options->plain) {
    if (options->host == HostChoice::Window || options->host == HostChoice::Headless) {
      *error = "option --plain needs the terminal host";
      return false;
    }
    if (options->chose_terminal_graphics || options->chose_scale) {
      *error = std::string("option ") + (options->chose_scale ? "--scale" : "--terminal-graphics") +
               " shows a picture, which --plain never does";
      return false;
    }
    options->host = HostChoice::Terminal;
  }
  if (options->chose_terminal_graphics && options->host != HostChoice::Terminal &&
      options->host != HostChoice::Automatic) {
    *error = "option --terminal-graphics needs the terminal host";
    return false;
  }
  // The headless host runs the program exactly as its script says.
  if (options->host == HostChoice::Headless && options->chose_conveniences) {
    *error = "options --no-hints and --exact-keys need a terminal or a window";
    return false;
  }
  if (options->chose_speech && options->host != HostChoice::Window &&
      options->host != HostChoice::Automatic) {
    *error = "option --speak needs the window host";
    return false;
  }
  if (options->chose_scale && options->host != HostChoice::Window &&
      options->host != HostChoice::Automatic) {
    *error = "option --scale needs the window host";
    return false;
  }
  return true;
}

std::string HelpText() {
  return "Usage: kesh [OPTION]... [DIR]\n"
         "  or:  kesh --list [DIR]\n"
         "  or:  kesh --cat C.I [DIR]\n"
         "Reads KESH Magazine #2 from the article files in DIR: without DIR, in the\n"
         "current folder when it holds any, else in the issue installed with kesh.\n"
         "\n"
         "  --list            list the menu's items: number, title, file size\n"
         "  --cat C.I         print item C.I (such as 2.3) as UTF-8 text\n"
         "  --terminal        run in this terminal\n"
         "  --window          run in a window on the desktop\n"
         "  --headless        run without display or keyboard, driven by a script:\n"
         "    --keys SCRIPT     the script itself, as one argument\n"
         "    --script FILE     the script from FILE ('-' is standard input)\n"
         "    --snap-dir DIR    where snapshots go (needed for snap: tokens)\n"
         "  --record FILE     write the session as a headless script\n"
         "  --plain           the terminal as lines that only get added, for screen\n"
         "                    readers and braille (also where TERM is dumb)\n"
         "  --terminal-graphics auto|off|kitty|sixel  mode 13h in the terminal: when it\n"
         "                    shows pictures and reports key releases (auto), never\n"
         "                    (off), or by one protocol without asking (terminal)\n"
         "  --scale fit|integer  fill the window, or whole multiples only (window)\n"
         "  --speak           say what the screen means through speech-dispatcher\n"
         "                    (window)\n"
         "  --no-hints        no line naming the keys of each screen\n"
         "  --exact-keys      the original's keys only: no pager letters, no mouse\n"
         "  --no-vga          the machine has no VGA\n"
         "  --help            show this help and exit\n"
         "  --version         show the version and exit\n"
         "\n"
         "Without a host option, kesh opens a window when a desktop is available\n"
         "and runs in the terminal otherwise. In the reader: arrows choose, Enter\n"
         "opens, Esc goes back, and Esc at the menu quits.\n";
}

}  // namespace app
