// The command line: help, version, and one-line errors with status 2.
#include <gtest/gtest.h>

#include "app/options.h"
#include "support/headless.h"
#include "support/process.h"
#include "support/xvfb.h"

namespace {

using testing_support::RunKesh;

// Runs the kesh program with one argument list after another and compares its exit status, output
// and error text with what is expected. Several tests are tables of cases walked by one loop, so a
// new case is usually one more row. Status 0 stands for success, 1 for a grep without a match and
// 2 for a refused command line. The grep tests write articles into a temporary folder and pass its
// path as the last argument, while one test calls app::ParseOptions in this process to look at the
// parsed fields themselves.
TEST(CommandLine, HelpListsTheOptions) {
  auto result = RunKesh({"--help"});
  EXPECT_EQ(result.status, 0);
  // Names are looked for as plain substrings, so the order and layout of the help may change
  // without touching this list.
  for (const char* option : {"--terminal",   "--window",
                             "--headless",   "--keys",
                             "--script",     "--snap-dir",
                             "--no-vga",     "--record",
                             "--scale",      "--no-hints",
                             "--exact-keys", "--list",
                             "--cat",        "--terminal-graphics",
                             "--contrast",   "--plain",
                             "--speak",      "--served",
                             "--idle-limit", "--session-limit",
                             "--help",       "--version"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
}

TEST(CommandLine, HelpIsShortAndFitsEightyColumns) {
  auto result = RunKesh({"-h"});
  EXPECT_EQ(result.status, 0);
  // Both spellings must print the same bytes, so the width check below holds for either.
  EXPECT_EQ(result.out, RunKesh({"--help"}).out);
  std::size_t start = 0;
  // start is the first byte of the current line and end its line feed. The loop stops when no line
  // feed is left, with start just past the last one.
  for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // The line feed is not counted, and the length is in bytes, so a character of several bytes
    // would count more than once.
    EXPECT_LE(end - start, 80u) << result.out.substr(start, end - start);
  }
  // For "ab\ncd\n" start goes 0, 3, 6 and meets the size. Without the last line feed it would stay
  // at 3 while the size is 5.
  EXPECT_EQ(start, result.out.size()) << "the help ends with a line end";
}

TEST(CommandLine, VersionPrintsTheVersion) {
  auto result = RunKesh({"--version"});
  EXPECT_EQ(result.status, 0);
  // rfind with position 0 can match at the very start or not at all, which makes this a prefix
  // test. The version after the name is left open, so a release does not break it.
  EXPECT_EQ(result.out.rfind("kesh ", 0), 0u);
  EXPECT_EQ(result.out.back(), '\n');
}

// Each row breaks one rule of the command line. Where two options exclude each other, the message
// names them in the order given, which is why --keys and --script appear both ways round.
TEST(CommandLine, BadCommandLinesGiveOneLineAndStatusTwo) {
  struct Case {
    // The arguments without the program's name, unlike the argv built for ParseOptions further
    // down.
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "kesh: unknown option '--frobnicate'; try 'kesh --help'\n"},
      {{"--scale", "huge"}, "kesh: option --scale takes 'fit' or 'integer'\n"},
      {{"--terminal", "--scale=integer"}, "kesh: option --scale needs the window host\n"},
      {{"--headless", "--keys", "esc", "--contrast"},
       "kesh: option --contrast needs a terminal or a window\n"},
      {{"--list", "--contrast"}, "kesh: option --list takes no other option, only a folder\n"},
      {{"--headless", "--keys", "esc", "--no-hints"},
       "kesh: option --no-hints needs a terminal or a window\n"},
      {{"--headless", "--keys", "esc", "--exact-keys"},
       "kesh: option --exact-keys needs a terminal or a window\n"},
      {{"issue", "stray"}, "kesh: unexpected argument 'stray'\n"},
      {{"-"}, "kesh: unknown option '-'; try 'kesh --help'\n"},
      {{"--headless"}, "kesh: option --headless needs --keys SCRIPT or --script FILE\n"},
      {{"--headless", "--keys"}, "kesh: option --keys needs a value\n"},
      {{"--keys", "esc"}, "kesh: option --keys needs --headless\n"},
      {{"--snap-dir", "x"}, "kesh: option --snap-dir needs --headless\n"},
      {{"--headless", "--keys", "esc", "--script", "f"},
       "kesh: options --keys and --script exclude each other\n"},
      {{"--headless", "--keys", "esc", "--snap-dir="},
       "kesh: option --snap-dir needs a folder name\n"},
      {{"--headless", "--script="}, "kesh: option --script needs a file name\n"},
      {{"--terminal", "--window"}, "kesh: options --terminal and --window exclude each other\n"},
      {{"--window", "--headless", "--keys", "esc"},
       "kesh: options --window and --headless exclude each other\n"},
      {{"--list=all"}, "kesh: option --list takes no value\n"},
      {{"--window", "--scale"}, "kesh: option --scale needs a value\n"},
      {{"--headless", "--script", "f", "--keys", "esc"},
       "kesh: options --script and --keys exclude each other\n"},
      {{"--terminal-graphics", "ascii"},
       "kesh: option --terminal-graphics takes 'auto', 'off', 'kitty' or 'sixel'\n"},
      {{"--window", "--terminal-graphics=kitty"},
       "kesh: option --terminal-graphics needs the terminal host\n"},
      {{"--headless", "--keys", "esc", "--record", "x"},
       "kesh: option --record needs a terminal or a window\n"},
      {{"--plain", "--window"}, "kesh: option --plain needs the terminal host\n"},
      {{"--headless", "--keys", "esc", "--plain"},
       "kesh: option --plain needs the terminal host\n"},
      {{"--plain", "--terminal-graphics=sixel"},
       "kesh: option --terminal-graphics shows a picture, which --plain never does\n"},
      {{"--plain", "--scale=fit"}, "kesh: option --scale needs the window host\n"},
      {{"--list", "--plain"}, "kesh: option --list takes no other option, only a folder\n"},
      {{"--terminal", "--speak"}, "kesh: option --speak needs the window host\n"},
      {{"--plain", "--speak"}, "kesh: option --speak needs the window host\n"},
      {{"--cat", "1.1", "--speak"}, "kesh: option --cat takes no other option, only a folder\n"},
  };
  for (const Case& c : cases) {
    auto result = RunKesh(c.args);
    EXPECT_EQ(result.status, 2) << c.message;
    // The whole text is compared, line feed included, so a second line or a usage listing after
    // the message would fail.
    EXPECT_EQ(result.err, c.message);
    // A refused command line leaves standard output empty, so a pipe reading it gets nothing to
    // mistake for a result.
    EXPECT_EQ(result.out, "");
  }
}

TEST(CommandLine, ValuesMayFollowAnEqualsSignAndAHostMayBeNamedTwice) {
  // The first list spells out its type because bare braces give the loop nothing to deduce the
  // element type from; the others then convert to it. The last row joins KESH_SOURCE_DIR to
  // "/issue" at compile time, so the macro must be a string literal.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--headless", "--keys=right esc"},
        {"--keys", "esc", "--headless", "--headless"},
        {"--headless", "--keys", "esc", "--", KESH_SOURCE_DIR "/issue"}}) {
    const auto result = RunKesh(args);
    // args[1] differs in the three rows, so it tells which one failed.
    EXPECT_EQ(result.status, 0) << args[1] << ": " << result.err;
  }
}

}  // namespace

namespace {

TEST(CommandLine, GrepPrintsEveryMatchingLineAsGrepDoes) {
  testing_support::TempDir dir;
  // Byte 82h is é in code page 437. The expected output and the pattern hold it as UTF-8, so both
  // directions of the conversion are covered.
  dir.Write("article.1_1", "Mode 13h\r\nnothing\r\ncaf\x82 and mode 13h\r\n");
  dir.Write("article.2_3", "in mode 13h we trust\r\n");
  dir.Write("article.3_3", "mode 13h in a blank slot\r\n");  // never read
  struct Case {
    std::vector<std::string> args;
    // As with grep, 0 means something matched and 1 that nothing did.
    int status;
    std::string out;
  } cases[] = {
      {{"--grep", "mode 13h"},
       0,
       "1.1:1: Mode 13h\n1.1:3: café and mode 13h\n2.3:1: in mode 13h we trust\n"},
      {{"--grep=Mode"}, 0, "1.1:1: Mode 13h\n"},
      {{"--grep", "café"}, 0, "1.1:3: café and mode 13h\n"},
      {{"--grep", "zebra"}, 1, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // The folder's name is known only at run time, so it is added to a copy of the row's
    // arguments.
    args.push_back(dir.path());
    const auto result = testing_support::RunKesh(args);
    EXPECT_EQ(result.status, c.status) << c.args[0];
    EXPECT_EQ(result.out, c.out) << c.args[0];
  }
}

TEST(CommandLine, GrepColoursItsMatchesOnATerminalUnlessNoColorIsSet) {
  if (!testing_support::HaveProgram("script")) GTEST_SKIP() << "script is not installed";
  testing_support::TempDir dir;
  dir.Write("article.1_1", "one Mode 13h and mode 13h\r\n");
  // script(1) gives the run a terminal of its own.
  auto on_terminal = [&](std::vector<std::pair<std::string, std::string>> env) {
    testing_support::ProcessRun run;
    // -e hands on the exit status of the command, -c names the command, and the session log goes
    // to /dev/null. A shell reads the command, so the single quotes keep the pattern one argument.
    run.argv = {"script", "-qec", std::string(KESH_BINARY) + " --grep 'mode 13h' " + dir.path(),
                "/dev/null"};
    run.set_env = std::move(env);
    // A NO_COLOR inherited from the caller would spoil the coloured run. The plain runs set the
    // same variable through set_env, so the removal has to come before the setting.
    run.unset_env = {"NO_COLOR"};
    run.timeout = std::chrono::seconds(20);
    return testing_support::RunProcess(run);
  };
  const auto coloured = on_terminal({});
  EXPECT_EQ(coloured.status, 0);
  // ESC[1;31m is bold red and ESC[m ends it, so each match is wrapped on its own and the " and "
  // between stays plain. It is sought inside the output because a terminal turns a line feed into
  // CR LF.
  EXPECT_NE(coloured.out.find("1.1:1: one \x1b[1;31mMode 13h\x1b[m and \x1b[1;31mmode 13h\x1b[m"),
            std::string::npos)
      << coloured.out;
  for (const char* value : {"1", "yes"}) {
    const auto plain = on_terminal({{"NO_COLOR", value}});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos) << plain.out;
    // Without this, a run that printed nothing would pass the check for escapes.
    EXPECT_NE(plain.out.find("1.1:1: one Mode 13h and mode 13h"), std::string::npos) << plain.out;
  }
}

// --open keeps resume on, while --fresh, --exact-keys and --served turn it off. A place given
// together with --fresh still counts.
TEST(CommandLine, OnlyAPlainRunKeepsWhereTheReadingLeftOffAndOpenGivesItsPlace) {
  struct Case {
    std::vector<std::string> args;
    bool resume;
    // Lines are typed from 1 and stored from 0: "5.7:41" gives 40, and the highest, 65536, gives
    // 65535, which still fits 16 bits. Category and item stay 0 when no place is given.
    int category, item, line;  // the place to start at, the line from 0
  } cases[] = {
      {{}, true, 0, 0, 0},
      {{"--fresh"}, false, 0, 0, 0},
      {{"--exact-keys"}, false, 0, 0, 0},
      {{"--served"}, false, 0, 0, 0},
      {{"--open", "2.3"}, true, 2, 3, 0},
      {{"--open=5.7:41"}, true, 5, 7, 40},
      {{"--open", "1.1:65536", "--fresh"}, false, 1, 1, 65535},
  };
  for (const Case& c : cases) {
    // ParseOptions takes the arguments as main does, with the program's name first.
    std::vector<std::string> args = {"kesh"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change or go away before the
    // parse is done.
    for (std::string& arg : args) argv.push_back(arg.data());
    app::Options options;
    std::string error;
    // After a failed parse the fields mean nothing, so the test ends here with the parser's own
    // message.
    ASSERT_TRUE(app::ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error))
        << error;
    EXPECT_EQ(options.conveniences.resume, c.resume) << args.size();
    EXPECT_EQ(options.conveniences.open.category, c.category) << args.size();
    EXPECT_EQ(options.conveniences.open.item, c.item) << args.size();
    EXPECT_EQ(options.conveniences.open.line, c.line) << args.size();
  }
}

TEST(CommandLine, PlacesAndTheNewOptionsAreCheckedInOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--open", "6.1"},
       "kesh: no item '6.1' in the menu: a place is C.I or C.I:LINE, from 1.1 to 5.7\n"},
      {{"--open", "3.3:4"}, "kesh: item 3.3 is a blank slot of the menu\n"},
      {{"--open", "2.3:0"}, "kesh: the line in '2.3:0' is no number from 1 to 65536\n"},
      {{"--open", "2.3:x"}, "kesh: the line in '2.3:x' is no number from 1 to 65536\n"},
      {{"--open", "2.3x"},
       "kesh: no item '2.3x' in the menu: a place is C.I or C.I:LINE, from 1.1 to 5.7\n"},
      {{"--headless", "--keys", "esc", "--open", "2.3"},
       "kesh: option --open needs a terminal or a window\n"},
      {{"--headless", "--keys", "esc", "--fresh"},
       "kesh: option --fresh needs a terminal or a window\n"},
      {{"--grep", "a", "--list"}, "kesh: options --grep and --list exclude each other\n"},
      {{"--grep", "a", "--open", "2.3"},
       "kesh: option --grep takes no other option, only a folder\n"},
      {{"--grep="}, "kesh: option --grep needs a pattern\n"},
  };
  for (const Case& c : cases) {
    const auto result = testing_support::RunKesh(c.args);
    EXPECT_EQ(result.status, 2) << c.args[0];
    EXPECT_EQ(result.err, c.message) << c.args[0];
  }
}

}  // namespace
