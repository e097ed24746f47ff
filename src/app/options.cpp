/*
 * Turns the command line into an Options value, driven by one table that holds each option's
 * spelling, value, scope, group and effect. ParseOptions finds the entry for an argument, checks
 * its value, runs its `apply` and records the entry. Once all arguments are read, CheckTogether
 * judges the recorded entries against each other and against the chosen host, so options that
 * belong together can come in any order. HelpText prints from the same table, so a new entry
 * appears in the help by itself.
 */
#include "app/options.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "app/issue_grep.h"
#include "app/quoted.h"
#include "hosts/common/printable.h"

namespace app {
namespace {

// Where an option has a meaning: the host it needs, or the text export.
enum class Scope {
  Anywhere,    // --help, --version
  TextExport,  // --list, --cat: no reader runs
  Run,         // any run of the reader
  Headless,    // a run driven by a script
  Display,     // a terminal or a window
  Terminal,
  Window,
};

// Two options of one group exclude each other.
enum class Group { None, Host, Script, TextExport };

// One row of the table. `apply` is a plain function pointer, so the lambdas in the table cannot
// capture anything: they work on the options passed in and on the value, which is empty for a
// flag.
struct Option {
  const char* name;
  const char* alias;     // another spelling, or nullptr
  const char* argument;  // the value's placeholder in the help; nullptr for a flag
  // The help also prints this list as the placeholder when `argument` is null.
  const char* choices;   // "a|b": the value is one of these words; nullptr for any value
  const char* help;      // a line feed starts a line under the first
  int depth;             // 1: shown under the option before it
  Scope scope;
  Group group;
  // The words complete a message, as in "option --record needs a file name".
  const char* empty;  // an empty value is refused: "a file name"; nullptr lets it pass
  void (*apply)(Options& options, std::string_view value);
};

// TakeValue has already refused any word outside the option's choices, so the last branch stands
// for "integer" alone.
hosts::Scale ScaleNamed(std::string_view name) {
  return name == "fit" ? hosts::Scale::Fit : hosts::Scale::Integer;
}

// The last branch stands for "auto". A word added to the option's choices needs its own branch
// here, or it would quietly mean auto.
hosts::GraphicsRequest GraphicsNamed(std::string_view name) {
  using hosts::GraphicsRequest;
  return name == "off"     ? GraphicsRequest::Off
         : name == "kitty" ? GraphicsRequest::Kitty
         : name == "sixel" ? GraphicsRequest::Sixel
                           : GraphicsRequest::Auto;
}

// A time limit's value; a negative time where the text is none.
std::chrono::seconds Limit(std::string_view text) {
  // An `apply` cannot report an error, so the -1 carries a bad time to CheckTogether, which names
  // the option in its message.
  std::chrono::seconds limit{-1};
  return ParseDuration(std::string(text), &limit) ? limit : std::chrono::seconds(-1);
}

// In the order the help shows them.
constexpr Option Table[] = {
    {"--list", nullptr, nullptr, nullptr, "list the menu's items: number, title, file size", 0,
     Scope::TextExport, Group::TextExport, nullptr,
     [](Options& o, std::string_view) { o.list = true; }},
    {"--cat", nullptr, "C.I", nullptr, "print item C.I (such as 2.3) as UTF-8 text", 0,
     Scope::TextExport, Group::TextExport, nullptr,
     [](Options& o, std::string_view item) {
       // --cat accepts an empty value, which `cat_item` alone could not tell from the option being
       // absent; `have_cat` keeps the difference, and CatItem gets to judge the empty name.
       o.cat_item = item;
       o.have_cat = true;
     }},
    {"--grep", nullptr, "PATTERN", nullptr,
     "print every line that holds PATTERN as C.I:LINE: text\n"
     "(case ignored unless PATTERN holds a capital)",
     0, Scope::TextExport, Group::TextExport, "a pattern",
     [](Options& o, std::string_view pattern) {
       o.grep_pattern = pattern;
       o.have_grep = true;
     }},
    {"--open", nullptr, "C.I[:LINE]", nullptr, "start in item C.I with line LINE at the top", 0,
     Scope::Display, Group::None, "a place",
     [](Options& o, std::string_view place) { o.open_place = place; }},
    {"--fresh", nullptr, nullptr, nullptr,
     "start at the menu's first item, and keep nothing\nof where the reading leaves off", 0,
     Scope::Display, Group::None, nullptr,
     [](Options& o, std::string_view) {
       o.fresh = true;
       // No entry turns `resume` back on, so --fresh, --exact-keys and --served can clear it in
       // any order.
       o.conveniences.resume = false;
     }},
    {"--terminal", nullptr, nullptr, nullptr, "run in this terminal", 0, Scope::Run, Group::Host,
     nullptr, [](Options& o, std::string_view) { o.host = HostChoice::Terminal; }},
    {"--window", nullptr, nullptr, nullptr, "run in a window on the desktop", 0, Scope::Run,
     Group::Host, nullptr, [](Options& o, std::string_view) { o.host = HostChoice::Window; }},
    {"--headless", nullptr, nullptr, nullptr,
     "run without display or keyboard, driven by a script:", 0, Scope::Run, Group::Host, nullptr,
     [](Options& o, std::string_view) { o.host = HostChoice::Headless; }},
    {"--keys", nullptr, "SCRIPT", nullptr, "the script itself, as one argument", 1, Scope::Headless,
     Group::Script, nullptr,
     [](Options& o, std::string_view script) {
       // An empty script still counts as a script: with `have_keys` set, --keys '' satisfies
       // --headless. --script needs no such flag, since an empty file name is refused.
       o.keys = script;
       o.have_keys = true;
     }},
    {"--script", nullptr, "FILE", nullptr, "the script from FILE ('-' is standard input)", 1,
     Scope::Headless, Group::Script, "a file name",
     [](Options& o, std::string_view file) { o.script_file = file; }},
    {"--snap-dir", nullptr, "DIR", nullptr, "where snapshots go (needed for snap: tokens)", 1,
     Scope::Headless, Group::None, "a folder name",
     [](Options& o, std::string_view folder) { o.snap_dir = folder; }},
    {"--record", nullptr, "FILE", nullptr, "write the session as a headless script", 0,
     Scope::Display, Group::None, "a file name",
     [](Options& o, std::string_view file) { o.record_file = file; }},
    {"--plain", nullptr, nullptr, nullptr,
     "the terminal as lines that only get added, for screen\n"
     "readers and braille (also where TERM is dumb)",
     0, Scope::Terminal, Group::None, nullptr,
     [](Options& o, std::string_view) { o.plain = true; }},
    {"--terminal-graphics", nullptr, nullptr, "auto|off|kitty|sixel",
     "mode 13h in the terminal: when it\n"
     "shows pictures and reports key releases (auto), never\n"
     "(off), or by one protocol without asking (terminal)",
     0, Scope::Terminal, Group::None, nullptr,
     [](Options& o, std::string_view name) { o.terminal_graphics = GraphicsNamed(name); }},
    {"--scale", nullptr, nullptr, "fit|integer",
     "fill the window, or whole multiples only (window)", 0, Scope::Window, Group::None, nullptr,
     [](Options& o, std::string_view name) { o.conveniences.scale = ScaleNamed(name); }},
    {"--speak", nullptr, nullptr, nullptr,
     "say what the screen means through speech-dispatcher\n(window)", 0, Scope::Window, Group::None,
     nullptr, [](Options& o, std::string_view) { o.conveniences.speak = true; }},
    {"--no-hints", nullptr, nullptr, nullptr, "no line naming the keys of each screen", 0,
     Scope::Display, Group::None, nullptr,
     [](Options& o, std::string_view) { o.conveniences.hints = false; }},
    {"--exact-keys", nullptr, nullptr, nullptr,
     "the original's keys only: no pager letters, no mouse,\n"
     "F1 for the program, Fire stops the ship",
     0, Scope::Display, Group::None, nullptr,
     [](Options& o, std::string_view) {
       // Hints are not among these settings, so the line of keys stays unless --no-hints is given
       // too.
       o.conveniences.reader_keys = false;
       o.conveniences.mouse = false;
       o.conveniences.resume = false;
       o.conveniences.held_course = false;
       o.conveniences.help_card = false;
     }},
    {"--contrast", nullptr, nullptr, nullptr, "draw colours that are hard to tell apart lighter", 0,
     Scope::Display, Group::None, nullptr,
     [](Options& o, std::string_view) { o.conveniences.contrast = true; }},
    {"--no-vga", nullptr, nullptr, nullptr, "the machine has no VGA", 0, Scope::Run, Group::None,
     nullptr, [](Options& o, std::string_view) { o.no_vga = true; }},
    {"--served", nullptr, nullptr, nullptr,
     "for readers served by SSH: the terminal only, Ctrl+Z a\n"
     "key, no record, no folder but DIR or the installed issue",
     0, Scope::Terminal, Group::None, nullptr,
     [](Options& o, std::string_view) {
       o.served = true;
       // Naming the host here makes the scope checks see a terminal, and main then never asks for
       // a desktop.
       o.host = HostChoice::Terminal;
       // A served reader writes no file: nothing is kept of where one left off.
       o.conveniences.resume = false;
     }},
    {"--idle-limit", nullptr, "TIME", nullptr, "end after TIME without a key (600, 90s, 10m, 2h)",
     0, Scope::Terminal, Group::None, "a time",
     [](Options& o, std::string_view time) { o.idle_limit = Limit(time); }},
    {"--session-limit", nullptr, "TIME", nullptr, "end after TIME in all (terminal)", 0,
     Scope::Terminal, Group::None, "a time",
     [](Options& o, std::string_view time) { o.session_limit = Limit(time); }},
    {"--help", "-h", nullptr, nullptr, "show this help and exit", 0, Scope::Anywhere, Group::None,
     nullptr, [](Options& o, std::string_view) { o.help = true; }},
    {"--version", nullptr, nullptr, nullptr, "show the version and exit", 0, Scope::Anywhere,
     Group::None, nullptr, [](Options& o, std::string_view) { o.version = true; }},
};

// What a served reader may be given: the terminal's own conveniences and its limits.
// Anything else, and any option added later until it is put here, is refused.
constexpr std::string_view ServedMayTake[] = {
    "--served", "--terminal",   "--terminal-graphics", "--no-hints", "--exact-keys", "--contrast",
    "--no-vga", "--idle-limit", "--session-limit",     "--help",     "--version",
};

// Parsing and help both ask this, so an entry with neither field is a flag in both.
bool TakesValue(const Option& option) {
  return option.argument != nullptr || option.choices != nullptr;
}

// The words of "a|b|c".
std::vector<std::string_view> Words(std::string_view choices) {
  // For "fit|integer" the first pass finds the bar at 3 and takes "fit"; the second starts at 4,
  // finds no bar, takes "integer" and returns.
  std::vector<std::string_view> words;
  for (std::size_t start = 0;;) {
    const std::size_t bar = choices.find('|', start);
    // For the last word `bar` is npos, and the length npos - start is still more than what is
    // left, so substr stops at the end of the text.
    words.push_back(choices.substr(start, bar - start));
    if (bar == std::string_view::npos) return words;
    start = bar + 1;
  }
}

// "'a', 'b' or 'c'"
std::string Alternatives(std::string_view choices) {
  const std::vector<std::string_view> words = Words(choices);
  std::string out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    // "auto|off|kitty|sixel" becomes "'auto', 'off', 'kitty' or 'sixel'": the last word gets the
    // "or", the ones between get a comma.
    out += k == 0 ? "" : k + 1 == words.size() ? " or " : ", ";
    out += '\'';
    out += words[k];
    out += '\'';
  }
  return out;
}

// The entry that `arg` names, with the value when it is "--name=VALUE".
const Option* Find(std::string_view arg, std::string_view* inline_value, bool* has_inline) {
  // The value and its flag are written only when an entry matches, and the value only for the
  // "=VALUE" form, so the caller has to set both beforehand.
  for (const Option& option : Table) {
    const std::string_view name = option.name;
    if (arg == name || (option.alias != nullptr && arg == option.alias)) {
      *has_inline = false;
      return &option;
    }
    // The name must be followed directly by '='. In "--scale=fit" the name has 7 characters,
    // position 7 holds the '=' and the value is "fit"; "--scaled" matches nothing. An alias has no
    // such form, so "-h=x" is an unknown option.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
      *inline_value = arg.substr(name.size() + 1);
      *has_inline = true;
      return &option;
    }
  }
  return nullptr;
}

// Returning false lets a check set its message and give up in one statement.
bool Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

// Whether the host chosen can give `scope` its meaning; else the message's end.
const char* NeedsOtherHost(Scope scope, HostChoice host) {
  // Automatic passes for the terminal and for the window, because main settles that choice later.
  // It never passes for headless, so --keys without --headless is refused.
  const bool automatic = host == HostChoice::Automatic;
  switch (scope) {
    case Scope::Headless:
      return host == HostChoice::Headless ? nullptr : "needs --headless";
    case Scope::Display:
      return host != HostChoice::Headless ? nullptr : "needs a terminal or a window";
    case Scope::Terminal:
      return automatic || host == HostChoice::Terminal ? nullptr : "needs the terminal host";
    case Scope::Window:
      return automatic || host == HostChoice::Window ? nullptr : "needs the window host";
    // These scopes ask nothing of the host. They are listed instead of caught by a default, so a
    // compiler that warns about unhandled values can point out a scope added later.
    case Scope::Anywhere:
    case Scope::TextExport:
    case Scope::Run:
      break;
  }
  return nullptr;
}

// Whether the options given make sense together: no two of one group, nothing of a
// run beside the text export, and each where its host gives it a meaning.
bool CheckTogether(const std::vector<const Option*>& given, const Options& options,
                   std::string* error) {
  if (options.served) {
    // A served reader gets the terminal it came in by and nothing else: no other
    // host, nothing that writes a file or reads one but the issue's.
    for (const Option* option : given) {
      // This is a list of what is allowed, compared by the entry's main name, so an entry missing
      // from it fails closed.
      if (std::find(std::begin(ServedMayTake), std::end(ServedMayTake), option->name) ==
          std::end(ServedMayTake)) {
        return Fail(error, std::string("option ") + option->name +
                               " is not for a served reader (--served)");
      }
    }
  }
  for (const auto& [name, limit] : {std::pair{"--idle-limit", options.idle_limit},
                                    {"--session-limit", options.session_limit}}) {
    // A negative time can only be the -1 from Limit, since ParseDuration accepts nothing below one
    // second.
    if (limit.count() < 0) {
      return Fail(error, std::string("option ") + name +
                             " takes a time such as 600, 90s, 10m or 2h (at most 30 days)");
    }
  }
  // Each pair is compared once. An option given twice is in the list once and does not clash with
  // itself: with --keys a --keys b the later value stands.
  for (std::size_t a = 0; a < given.size(); ++a) {
    for (std::size_t b = a + 1; b < given.size(); ++b) {
      if (given[a]->group != Group::None && given[a]->group == given[b]->group) {
        return Fail(error, std::string("options ") + given[a]->name + " and " + given[b]->name +
                               " exclude each other");
      }
    }
  }
  // The pair check above leaves at most one export option, so the first one found is the one to
  // name in the message.
  const auto export_option = std::find_if(
      given.begin(), given.end(), [](const Option* o) { return o->scope == Scope::TextExport; });
  if (export_option != given.end()) {
    // The text export runs no reader, so nothing that shapes a run applies to it.
    for (const Option* option : given) {
      // The test goes by scope, so an option added later for any kind of run is refused here
      // without a change.
      if (option->scope != Scope::Anywhere && option->scope != Scope::TextExport) {
        return Fail(error, std::string("option ") + (*export_option)->name +
                               " takes no other option, only a folder");
      }
    }
    return true;
  }
  // The scope check makes --keys and --script need --headless; this is the other direction, a
  // headless run that has nothing to drive it.
  if (options.host == HostChoice::Headless && !options.have_keys && options.script_file.empty()) {
    return Fail(error, "option --headless needs --keys SCRIPT or --script FILE");
  }
  // The plain terminal is the terminal's, and shows no picture.
  const HostChoice host =
      options.plain && options.host == HostChoice::Automatic ? HostChoice::Terminal : options.host;
  // `host` is a local choice that ParseOptions repeats in the options after this check passes.
  // With it, --plain --scale fit ends in "option --scale needs the window host", although no host
  // was named.
  for (const Option* option : given) {
    if (const char* needs = NeedsOtherHost(option->scope, host)) {
      return Fail(error, std::string("option ") + option->name + " " + needs);
    }
    // Both options belong to the terminal, so their scopes agree and the clash has to be tested by
    // name.
    if (options.plain && std::string_view(option->name) == "--terminal-graphics") {
      return Fail(error, "option --terminal-graphics shows a picture, which --plain never does");
    }
  }
  return true;
}

// The value of `option`, given inline or as the next argument, checked against what
// the option takes.
bool TakeValue(const Option& option, int argc, char** argv, int* i, bool has_inline,
               std::string_view* value, std::string* error) {
  const std::string name = option.name;
  if (!TakesValue(option)) {
    // --list passes and --list=x is refused, whatever the text after the '='.
    return !has_inline || Fail(error, "option " + name + " takes no value");
  }
  if (!has_inline) {
    // The next argument is taken whatever it looks like, so in "--grep --list" the pattern is
    // "--list". Stepping `i` keeps ParseOptions from reading that argument again as an option.
    if (*i + 1 >= argc) return Fail(error, "option " + name + " needs a value");
    *value = argv[++*i];
  }
  // Both "--record=" and an empty next argument end up in this test. Entries with a null `empty`,
  // such as --keys, go on with the empty value.
  if (option.empty != nullptr && value->empty()) {
    return Fail(error, "option " + name + " needs " + option.empty);
  }
  if (option.choices != nullptr) {
    const std::vector<std::string_view> words = Words(option.choices);
    // The word must match whole and in the same case. An empty value for --scale is refused here
    // too, being none of its words.
    if (std::find(words.begin(), words.end(), *value) == words.end()) {
      return Fail(error, "option " + name + " takes " + Alternatives(option.choices));
    }
  }
  return true;
}

}  // namespace

// Reads from left to right and stops at the first fault. The options may be partly filled by then,
// so they mean something only when the result is true.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  std::vector<const Option*> given;  // each once, in the order first given
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The folder of the articles; after "--" a name may begin with '-'.
    if (options_ended || arg.empty() || arg[0] != '-') {
      if (!options->issue_dir.empty()) return Fail(error, "unexpected argument " + Quoted(arg));
      // An empty `issue_dir` means that no folder was named, so kesh '' would start the lookup
      // instead of failing if it were let through.
      if (arg.empty()) return Fail(error, "the issue's folder has an empty name");
      options->issue_dir = arg;
      continue;
    }
    // Only the first "--" is swallowed. After it a name such as "-old", or a second "--", is taken
    // as the folder by the branch above.
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string_view value;
    bool has_inline = false;
    const Option* option = Find(arg, &value, &has_inline);
    if (option == nullptr) {
      return Fail(error, "unknown option '" + hosts::Printable(arg) + "'; try 'kesh --help'");
    }
    if (!TakeValue(*option, argc, argv, &i, has_inline, &value, error)) return false;
    // The effect is immediate, while conflicts between options are judged only after the loop,
    // when the whole set is known.
    option->apply(*options, value);
    if (std::find(given.begin(), given.end(), option) == given.end()) given.push_back(option);
  }
  // This runs before the return for help, so a malformed place is an error even beside --help.
  if (!options->open_place.empty()) {
    if (!ParsePlace(options->open_place, &options->open_category, &options->open_item,
                    &options->open_line, error))
      return false;
    // The casts lose nothing: ParsePlace leaves category and item as single digits and the line at
    // 65535 or less.
    options->conveniences.open = {static_cast<std::uint8_t>(options->open_category),
                                  static_cast<std::uint8_t>(options->open_item),
                                  static_cast<std::uint16_t>(options->open_line)};
  }
  // Help and version are answered whatever they are combined with, so the checks between options
  // are skipped. An unknown option has already failed in the loop.
  if (options->help || options->version) return true;
  if (!CheckTogether(given, *options, error)) return false;
  if (options->plain && options->host == HostChoice::Automatic)
    options->host = HostChoice::Terminal;
  // Only the terminal reader is served to others, so the limits choose it.
  if (options->idle_limit.count() > 0 || options->session_limit.count() > 0) {
    // CheckTogether has refused a limit beside --window or --headless, so the host is either the
    // terminal already or still automatic.
    options->host = HostChoice::Terminal;
  }
  return true;
}

// Takes a whole number with at most one unit letter, and counts seconds when there is none.
// `duration` is written only on success.
bool ParseDuration(const std::string& text, std::chrono::seconds* duration) {
  std::int64_t unit = 1;
  std::string digits = text;
  if (!digits.empty()) {
    // Only one letter is taken off: "10m" leaves "10" with a unit of 60, giving 600 seconds, while
    // "10mm" leaves "10m" and fails the digit test.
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
  // A lone unit such as "h" is empty by now. Eight digits at most keep the arithmetic in range:
  // 99999999 * 86400 is about 8.6 million million, far inside 64 bits.
  if (digits.empty() || digits.size() > 8) return false;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  const std::int64_t seconds = value * unit;
  // The upper bound is 2592000 seconds, so 30d and 720h pass and 31d does not. Zero is refused as
  // well, since ParseOptions acts only on limits above zero.
  if (seconds < 1 || seconds > 30 * 86400) return false;
  *duration = std::chrono::seconds(seconds);
  return true;
}

// Uses the largest unit that divides the time without a rest, so nothing is rounded: 7200 gives "2
// hours", 5400 gives "90 minutes" and 61 gives "61 seconds".
std::string DurationText(std::chrono::seconds duration) {
  const std::int64_t seconds = duration.count();
  const auto Count = [](std::int64_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  // Units are tried from the largest down; the other way round, every time would come out in
  // seconds. Zero would read "0 days".
  if (seconds % 86400 == 0) return Count(seconds / 86400, "day");
  if (seconds % 3600 == 0) return Count(seconds / 3600, "hour");
  if (seconds % 60 == 0) return Count(seconds / 60, "minute");
  return Count(seconds, "second");
}

std::string HelpText() {
  std::string text =
      "Usage: kesh [OPTION]... [DIR]\n"
      "  or:  kesh --list [DIR]\n"
      "  or:  kesh --cat C.I [DIR]\n"
      "  or:  kesh --grep PATTERN [DIR]\n"
      "Reads KESH Magazine #2 from the article files in DIR: without DIR, in the\n"
      "current folder when it holds any, else in the issue installed with kesh.\n"
      "\n";
  // The column counts from the line's start. "  --list" is 8 characters long, so 12 spaces follow
  // it.
  constexpr std::size_t HelpColumn = 20;
  for (const Option& option : Table) {
    // Each step of depth moves both the name and its text two to the right: --keys starts after 4
    // spaces and its text after 22 characters.
    const std::size_t indent = 2 + 2 * option.depth;
    const std::size_t column = HelpColumn + 2 * option.depth;
    std::string line = std::string(indent, ' ') + option.name;
    if (TakesValue(option))
      line += " " + std::string(option.argument ? option.argument : option.choices);
    // At least two spaces always part the name from its text. "  --idle-limit TIME" has 19
    // characters, too many for column 20, so it gets two spaces and its text starts after 21.
    line += line.size() + 2 > column ? std::string(2, ' ') : std::string(column - line.size(), ' ');
    for (const char* ch = option.help; *ch != '\0'; ++ch) {
      line += *ch;
      // Later lines of a text begin at the column itself, even when a long name pushed the first
      // one further right.
      if (*ch == '\n') line += std::string(column, ' ');
    }
    text += line + "\n";
  }
  text +=
      "\n"
      "Without a host option, kesh opens a window when a desktop is available\n"
      "and runs in the terminal otherwise. In the reader: arrows choose, Enter\n"
      "opens, Esc goes back, and Esc at the menu quits.\n";
  return text;
}

}  // namespace app
