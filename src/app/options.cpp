#include "app/options.h"

#include <cstdint>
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

bool TakeDuration(int argc, char** argv, int* i, const char* name, std::chrono::seconds* duration,
                  std::string* error, bool* matched) {
  std::string text;
  if (!TakeValue(argc, argv, i, name, &text, error, matched)) return false;
  if (*matched && !ParseDuration(text, duration)) {
    *error = std::string("option ") + name +
             " takes a time such as 600, 90s, 10m or 2h (at most 30 days)";
    return false;
  }
  return true;
}

}  // namespace

bool ParseDuration(const std::string& text, std::chrono::seconds* duration) {
  std::int64_t unit = 1;
  std::string digits = text;
  if (!digits.empty()) {
    switch (digits.back()) {
      case 's':
        unit = 1;
        digits.pop_back();
        break;
      case 'm':
        unit = 60;
        digits.pop_back();
        break;
      case 'h':
        unit = 3600;
        digits.pop_back();
        break;
      case 'd':
        unit = 86400;
        digits.pop_back();
        break;
      default:
        break;
    }
  }
  if (digits.empty() || digits.size() > 8) return false;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  const std::int64_t seconds = value * unit;
  if (seconds < 1 || seconds > 30 * 86400) return false;
  *duration = std::chrono::seconds(seconds);
  return true;
}

std::string DurationText(std::chrono::seconds duration) {
  const std::int64_t seconds = duration.count();
  const auto Count = [](std::int64_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  if (seconds % 86400 == 0) return Count(seconds / 86400, "day");
  if (seconds % 3600 == 0) return Count(seconds / 3600, "hour");
  if (seconds % 60 == 0) return Count(seconds / 60, "minute");
  return Count(seconds, "second");
}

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
    if (arg == "--list") {
      options->list = true;
      continue;
    }
    if (arg == "--served") {
      options->served = true;
      continue;
    }
    if (!TakeDuration(argc, argv, &i, "--idle-limit", &options->idle_limit, error, &matched))
      return false;
    if (matched) continue;
    if (!TakeDuration(argc, argv, &i, "--session-limit", &options->session_limit, error, &matched))
      return false;
    if (matched) continue;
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
  const bool limited = options->idle_limit.count() > 0 || options->session_limit.count() > 0;
  if (options->served) {
    // A served reader gets the terminal it came in by and nothing else: no other
    // host, nothing that writes a file or reads one but the issue's.
    const char* refused = options->list                           ? "--list"
                          : options->have_cat                     ? "--cat"
                          : options->host == HostChoice::Window   ? "--window"
                          : options->host == HostChoice::Headless ? "--headless"
                          : options->have_keys                    ? "--keys"
                          : options->have_script                  ? "--script"
                          : !options->snap_dir.empty()            ? "--snap-dir"
                          : !options->record_file.empty()         ? "--record"
                          : options->chose_scale                  ? "--scale"
                                                                  : nullptr;
    if (refused != nullptr) {
      *error = std::string("option ") + refused + " is not for a served reader (--served)";
      return false;
    }
    options->host = HostChoice::Terminal;
  }
  if (limited) {
    // Only the terminal reader is served to others, so only it keeps time limits.
    if (options->host == HostChoice::Window || options->host == HostChoice::Headless ||
        options->list || options->have_cat) {
      *error = std::string("option ") +
               (options->idle_limit.count() > 0 ? "--idle-limit" : "--session-limit") +
               " needs the terminal host";
      return false;
    }
    options->host = HostChoice::Terminal;
    chose_host = true;
  }
  if (options->list || options->have_cat) {
    const char* name = options->list ? "--list" : "--cat";
    if (options->list && options->have_cat) {
      *error = "options --list and --cat exclude each other";
      return false;
    }
    // The text export runs no reader, so nothing that shapes a run applies to it.
    if (chose_host || options->have_keys || options->have_script || !options->snap_dir.empty() ||
        !options->record_file.empty() || options->no_vga || options->chose_conveniences ||
        options->chose_scale || options->chose_terminal_graphics) {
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
         "  --terminal-graphics auto|off|kitty|sixel  mode 13h in the terminal: when it\n"
         "                    shows pictures and reports key releases (auto), never\n"
         "                    (off), or by one protocol without asking (terminal)\n"
         "  --scale fit|integer  fill the window, or whole multiples only (window)\n"
         "  --no-hints        no line naming the keys of each screen\n"
         "  --exact-keys      the original's keys only: no pager letters, no mouse\n"
         "  --no-vga          the machine has no VGA\n"
         "  --served          for readers served by SSH: the terminal only, Ctrl+Z a\n"
         "                    key, no record, no folder but DIR or the installed issue\n"
         "  --idle-limit TIME  end after TIME without a key (600, 90s, 10m, 2h)\n"
         "  --session-limit TIME  end after TIME in all (terminal)\n"
         "  --help            show this help and exit\n"
         "  --version         show the version and exit\n"
         "\n"
         "Without a host option, kesh opens a window when a desktop is available\n"
         "and runs in the terminal otherwise. In the reader: arrows choose, Enter\n"
         "opens, Esc goes back, and Esc at the menu quits.\n";
}

}  // namespace app
