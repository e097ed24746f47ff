// Every message that quotes outside text (an argument, a path, a token, a terminal
// type) shows escape bytes as text: one printable line, whatever the text held.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/session_file.h"
#include "hosts/files/png_file.h"
#include "hosts/files/replace_file.h"
#include "hosts/terminal/terminal_session.h"
#include "support/headless.h"
#include "support/messages.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExpectOnePrintableLine;
using testing_support::ProcessResult;
using testing_support::RunKesh;
using testing_support::TempDir;

// A title change, a colour and a C1 CSI: what a hostile name would send.
const std::string Hostile = "\x1b]0;PWN\a\x1b[31mred\xc2\x9b";
// Hostile as a message has to show it: the escape bytes, the bell and both bytes of the C1
// character each become a backslash, an x and two hex digits, so \a turns into \x07, while
// printable runs such as ]0;PWN stay as they are.
const std::string Shown = "\\x1b]0;PWN\\x07\\x1b[31mred\\xc2\\x9b";

// A message made in this process, as the program would print it.
ProcessResult Within(bool done, const std::string& error) {
  ProcessResult result;
  // A call that succeeds against expectation leaves err empty, so the search for the quoted text
  // fails and the case is reported.
  result.err = done ? "" : error + "\n";
  return result;
}

// Opens a session on the near end of a new pseudo-terminal while TERM holds Hostile, so that the
// refusal has to quote the type. When no pseudo-terminal can be had, the result is empty and the
// case fails for want of the text.
ProcessResult TerminalTypeMessage() {
  // O_NOCTTY keeps the pair from becoming the test's controlling terminal; grantpt and unlockpt
  // must come before the near end is opened.
  const int far = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (far < 0 || ::grantpt(far) != 0 || ::unlockpt(far) != 0) return {};
  const int near = ::open(::ptsname(far), O_RDWR | O_NOCTTY);
  ::setenv("TERM", Hostile.c_str(), 1);
  std::string error;
  const bool opened = hosts::TerminalSession::Open(near, near, false, true, &error) != nullptr;
  ::unsetenv("TERM");
  ::close(near);
  ::close(far);
  return Within(opened, error);
}

TEST(MessageQuoting, EscapeBytesInOutsideTextShowAsText) {
  TempDir issue, places;
  issue.Write("article.1_1", "one\r\n");
  // Hostile holds no slash and no zero byte, so it can serve whole as one file name.
  const std::string named = places.path() + "/" + Hostile;  // an issue folder so named
  fs::create_directory(named);
  // A folder cannot be read as article 1.1, while the real article.1_2 lets the named folder pass
  // as an issue. So --cat 1.1 and --cat 1.3 get as far as the article and fail there.
  fs::create_directory(named + "/article.1_1");
  std::ofstream(named + "/article.1_2") << "two\r\n";
  const std::string file = places.Write("plain" + Hostile, "text");
  const std::string empty = places.path() + "/empty" + Hostile;
  fs::create_directory(empty);
  // Under a file, so that not even root can make it.
  const std::string missing = file + "/" + Hostile;
  // Hostile stands twice in this path, in the file's name and in the name below it, and both must
  // be shown escaped.
  const std::string missing_shown = places.path() + "/plain" + Shown + "/" + Shown;
  const std::uint8_t rgb[3] = {};

  struct Case {
    const char* what;
    std::function<ProcessResult()> run;
    // The exit status expected of kesh.
    int status;  // -1: a message made in this process
    // Only a part of the message; the quotes are included where the message is expected to put
    // them round the text.
    std::string shown;
  } cases[] = {
      {"an unknown option", [&] { return RunKesh({"--" + Hostile}); }, 2, "'--" + Shown + "'"},
      {"an argument past the folder",
       [&] {
         return RunKesh({issue.path(), Hostile});
       },
       2, "'" + Shown + "'"},
      {"a folder that is not there",
       [&] {
         return RunKesh({"--list", missing});
       },
       1, "'" + missing_shown + "'"},
      {"a file named as the folder",
       [&] {
         return RunKesh({"--list", file});
       },
       1, "'" + places.path() + "/plain" + Shown + "'"},
      {"a folder without articles",
       [&] {
         return RunKesh({"--list", empty});
       },
       1, "'" + places.path() + "/empty" + Shown + "'"},
      {"an item that is not in the menu",
       [&] {
         return RunKesh({"--cat", "1" + Hostile, issue.path()});
       },
       1, "'1" + Shown + "'"},
      {"an article that is a folder",
       [&] {
         return RunKesh({"--cat", "1.1", named});
       },
       1, "'" + places.path() + "/" + Shown + "/article.1_1'"},
      {"an article that is missing",
       [&] {
         return RunKesh({"--cat", "1.3", named});
       },
       1, "'" + places.path() + "/" + Shown + "/article.1_3'"},
      {"a script file that is missing",
       [&] {
         return RunKesh({"--headless", "--script", missing, issue.path()});
       },
       2, "'" + missing_shown + "'"},
      {"a token of the script",
       [&] {
         // There is no space in Hostile, so the script reads it as one token and the message
         // quotes it whole.
         return RunKesh({"--headless", "--keys", Hostile});
       },
       2, "'" + Shown + "'"},
      {"a snapshot folder that cannot be made",
       [&] {
         return RunKesh({"--headless", "--keys", "esc", "--snap-dir", missing, issue.path()});
       },
       2, missing_shown},
      {"the terminal's record",
       [&] {
         return RunKesh({"--terminal", "--record", missing, issue.path()});
       },
       2, "'" + missing_shown + "'"},
      {"the window's record",
       [&] {
         hosts::SessionFile record;
         std::string error;
         // Within takes error by reference and reads it in its body, after Open has filled it, so
         // the order in which the two arguments are evaluated does not matter. The cases below
         // rely on the same.
         return Within(record.Open(missing, &error), error);
       },
       -1, "'" + missing_shown + "'"},
      {"a picture",
       [&] {
         std::string error;
         return Within(hosts::WritePng(missing, 1, 1, rgb, &error), error);
       },
       -1, missing_shown},
      {"a file replaced whole",
       [&] {
         std::string error;
         return Within(hosts::ReplaceFile(missing, "x", 1, &error), error);
       },
       -1, missing_shown},
      {"a folder tried for new files",
       [&] {
         std::string error;
         return Within(hosts::CanCreateFilesIn(missing, &error), error);
       },
       -1, missing_shown},
      {"the terminal type", TerminalTypeMessage, -1, "'" + Shown + "'"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = c.run();
    if (c.status >= 0) {
      EXPECT_EQ(result.status, c.status) << c.what << ": " << result.err;
    }
    // EXPECT, not ASSERT, lets the remaining cases run after one fails.
    EXPECT_NE(result.err.find(c.shown), std::string::npos) << c.what << ": " << result.err;
    // Finding the escaped text is not enough: a raw copy elsewhere in the message would still
    // reach the terminal, so the whole of it is checked.
    ExpectOnePrintableLine(result.err, c.what);
  }
}

}  // namespace
