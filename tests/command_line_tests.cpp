// The command line: help, version, and one-line errors with status 2.
#include <gtest/gtest.h>

#include "support/headless.h"

namespace {

using testing_support::RunKesh;

TEST(CommandLine, HelpListsTheOptions) {
  auto result = RunKesh({"--help"});
  EXPECT_EQ(result.status, 0);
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
  EXPECT_EQ(result.out, RunKesh({"--help"}).out);
  std::size_t start = 0;
  for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 80u) << result.out.substr(start, end - start);
  }
  EXPECT_EQ(start, result.out.size()) << "the help ends with a line end";
}

TEST(CommandLine, VersionPrintsTheVersion) {
  auto result = RunKesh({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("kesh ", 0), 0u);
  EXPECT_EQ(result.out.back(), '\n');
}

TEST(CommandLine, BadCommandLinesGiveOneLineAndStatusTwo) {
  struct Case {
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
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
  }
}

TEST(CommandLine, ValuesMayFollowAnEqualsSignAndAHostMayBeNamedTwice) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--headless", "--keys=right esc"},
        {"--keys", "esc", "--headless", "--headless"},
        {"--headless", "--keys", "esc", "--", KESH_SOURCE_DIR "/issue"}}) {
    const auto result = RunKesh(args);
    EXPECT_EQ(result.status, 0) << args[1] << ": " << result.err;
  }
}

}  // namespace
