// Terminals that cannot show the reader are refused with one line, and the terminal
// is left as it was. (A dumb terminal gets the plain terminal instead.)
#include <gtest/gtest.h>

#include "support/headless.h"
#include "support/process.h"
#include "support/tmux.h"

namespace {

using testing_support::Eventually;
using testing_support::TmuxSession;

TEST(TerminalTypes, UnusableTerminalsAreRefusedInOneLine) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  // A glass teletype, which cannot place its cursor, described here.
  testing_support::TempDir terminfo;
  terminfo.Write("glass.src",
                 "kesh-glass|a glass teletype, am, cols#80, lines#24, bel=^G, cr=\\r, "
                 "cud1=\\n, ind=\\n,\n");
  testing_support::ProcessRun tic;
  tic.argv = {"tic", "-o", terminfo.path(), terminfo.path() + "/glass.src"};
  const testing_support::ProcessResult compiled = testing_support::RunProcess(tic);
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  struct Case {
    const char* term;
    const char* message;
  } cases[] = {
      {"nosuchterm", "kesh: cannot use the terminal type 'nosuchterm'"},
      {"kesh-glass", "kesh: the terminal type 'kesh-glass' cannot place its cursor"},
  };
  for (const Case& c : cases) {
    TmuxSession tmux(90, 28);
    testing_support::TempDir dir;
    tmux.Type(std::string("cd ") + dir.path() + "; clear");
    // The words to look for are put together by the shell, so the typed line
    // itself never matches them.
    tmux.Type("TERMINFO='" + terminfo.path() + "' TERM=" + c.term + " " + KESH_BINARY +
              " --terminal; s=$?; echo \"ex\"\"it=$s\"");
    ASSERT_TRUE(Eventually([&] { return tmux.Text().find("exit=") != std::string::npos; }, 1000))
        << tmux.Text();
    tmux.Type("stty -a | grep -c ' echo ' | sed 's/^/ec''ho-on=/'");
    ASSERT_TRUE(Eventually([&] { return tmux.Text().find("echo-on=") != std::string::npos; }, 1000))
        << tmux.Text();
    const std::string text = tmux.Text();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find("exit=1"), std::string::npos) << text;
    EXPECT_NE(text.find("echo-on=1"), std::string::npos) << "the terminal echoes again: " << text;
  }
}

}  // namespace
