// The reader served to others: its options, its time limits and what the process
// gives up before it reads anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/issue_folder.h"
#include "app/options.h"
#include "app/served.h"
#include "support/headless.h"

namespace {

using testing_support::RunKesh;
using testing_support::TempDir;

// Builds an argv as main would get it, with the program name first. The name must go in before the
// pointers are collected, because inserting into the vector moves its strings. Taking args by
// value gives writable strings that live until the parser returns.
bool Parse(std::vector<std::string> args, app::Options* options, std::string* error) {
  args.insert(args.begin(), "kesh");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return app::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(ServedReader, TimesAreSecondsOrACountOfOneUnit) {
  struct Case {
    const char* text;
    long seconds;  // 0: refused
  };
  // A bare number counts seconds, and units are lower case. 30d, which is 2592000 seconds, is
  // taken and 31d is refused. 1h30m fails because only one unit is allowed, and zero is refused in
  // any form.
  const Case cases[] = {
      {"600", 600},     {"90s", 90}, {"10m", 600},     {"2h", 7200}, {"1d", 86400},
      {"30d", 2592000}, {"1", 1},    {"31d", 0},       {"0", 0},     {"0s", 0},
      {"", 0},          {"m", 0},    {"-5", 0},        {"1.5h", 0},  {"10x", 0},
      {"10 m", 0},      {"2H", 0},   {"999999999", 0}, {"1h30m", 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, which no row expects, so a parser that returns true without setting the
    // duration is caught.
    std::chrono::seconds duration{-1};
    const bool taken = app::ParseDuration(c.text, &duration);
    EXPECT_EQ(taken, c.seconds > 0) << "'" << c.text << "'";
    if (c.seconds > 0) {
      EXPECT_EQ(duration.count(), c.seconds) << c.text;
    }
  }
}

TEST(ServedReader, AnEndNamesItsTimeInTheLargestWholeUnit) {
  // A unit is used only when it divides the time evenly: 5400 seconds is one and a half hours, so
  // it reads as 90 minutes, while 7200 reads as 2 hours.
  const std::pair<long, const char*> cases[] = {
      {1, "1 second"},  {90, "90 seconds"},   {60, "1 minute"},  {600, "10 minutes"},
      {3600, "1 hour"}, {5400, "90 minutes"}, {7200, "2 hours"}, {172800, "2 days"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(app::DurationText(std::chrono::seconds(seconds)), text) << seconds;
  }
}

// Whatever the line ForceCommand gives, a served reader gets the terminal alone: no
// other host, no record, no snapshot, no script read, no text export.
TEST(ServedReader, RefusesEveryOptionThatWritesReadsOrLeavesTheTerminal) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // One row puts --record before --served, so the refusal may not depend on the order. Where
  // --headless comes with --keys or --script, the message must name --headless.
  const Case cases[] = {
      {{"--served", "--record", "session.txt"}, "--record"},
      {{"--record=session.txt", "--served"}, "--record"},
      {{"--served", "--window"}, "--window"},
      {{"--served", "--headless", "--keys", "esc"}, "--headless"},
      {{"--served", "--headless", "--script", "/etc/passwd"}, "--headless"},
      {{"--served", "--keys", "esc"}, "--keys"},
      {{"--served", "--script", "-"}, "--script"},
      {{"--served", "--snap-dir", "/tmp"}, "--snap-dir"},
      {{"--served", "--list"}, "--list"},
      {{"--served", "--cat", "1.1"}, "--cat"},
      {{"--served", "--scale", "fit"}, "--scale"},
  };
  for (const Case& c : cases) {
    auto result = RunKesh(c.args);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_EQ(result.err, "kesh: option " + c.message + " is not for a served reader (--served)\n");
    // Options such as --list must be refused before they print anything.
    EXPECT_EQ(result.out, "");
  }
}

TEST(ServedReader, KeepsTheTerminalsOwnConveniences) {
  app::Options options;
  std::string error;
  // Values are given both as a separate argument and after an equals sign, so both forms are
  // covered. The limits 10m and 2h must arrive as 600 and 7200 seconds.
  ASSERT_TRUE(
      Parse({"--served", "--no-hints", "--exact-keys", "--contrast", "--terminal-graphics=off",
             "--idle-limit", "10m", "--session-limit=2h", "/srv/issue"},
            &options, &error))
      << error;
  EXPECT_TRUE(options.served);
  // No host option was given, so --served alone must lead to the terminal.
  EXPECT_EQ(options.host, app::HostChoice::Terminal);
  EXPECT_EQ(options.idle_limit.count(), 600);
  EXPECT_EQ(options.session_limit.count(), 7200);
  EXPECT_EQ(options.issue_dir, "/srv/issue");
}

TEST(ServedReader, LimitsAreTheTerminalsAndChooseIt) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // null: taken, with the terminal host
  };
  // The first row names no host and must still end with the terminal. A limit beside another host
  // is refused by the limit's name, but beside --list it is --list that complains.
  const Case cases[] = {
      {{"--idle-limit", "5m"}, nullptr},
      {{"--session-limit", "1h", "--terminal"}, nullptr},
      {{"--idle-limit", "5m", "--window"}, "option --idle-limit needs the terminal host"},
      {{"--session-limit", "5m", "--headless", "--keys", "esc"},
       "option --session-limit needs the terminal host"},
      {{"--idle-limit", "5m", "--list"}, "option --list takes no other option, only a folder"},
      {{"--idle-limit", "soon"},
       "option --idle-limit takes a time such as 600, 90s, 10m or 2h (at most 30 days)"},
      {{"--session-limit"}, "option --session-limit needs a value"},
  };
  for (const Case& c : cases) {
    app::Options options;
    std::string error;
    const bool taken = Parse(c.args, &options, &error);
    EXPECT_EQ(taken, c.error == nullptr) << c.args[0] << ": " << error;
    // A null error marks a row that must be taken, so it must not reach the string comparison.
    if (c.error) {
      EXPECT_EQ(error, c.error);
    } else {
      EXPECT_EQ(options.host, app::HostChoice::Terminal) << c.args[0];
    }
  }
}

// The reader's account's home is the current folder under ForceCommand: article
// files put there must not become the issue.
TEST(ServedReader, NeverTakesTheCurrentFolderForTheIssue) {
  TempDir here;
  here.Write("article.1_1", "planted\r\n");
  // Given a null buffer, getcwd allocates one, which is freed at the end. The current folder
  // belongs to the whole process, so it has to be put back for the tests that follow.
  char* previous = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(here.path().c_str()), 0);
  std::string folder, error;
  // Shows first that the planted file is enough to make this folder pass for an issue; otherwise
  // the second search would prove nothing.
  EXPECT_TRUE(app::FindIssueFolder("", &folder, &error, app::Where::HereFirst));
  EXPECT_EQ(folder, ".");
  // Cleared so that the "." from the first search cannot be mistaken for the second one's answer.
  folder.clear();
  // An issue may or may not be found elsewhere on the machine, so both results are allowed. If
  // none is found, the error must not claim that the current folder was searched.
  const bool found = app::FindIssueFolder("", &folder, &error, app::Where::NotHere);
  EXPECT_NE(folder, ".");
  if (!found) {
    EXPECT_EQ(error.find("current folder"), std::string::npos) << error;
  }
  ASSERT_EQ(::chdir(previous), 0);
  std::free(previous);
}

// In a child of its own, since what is given up is given up for good.
TEST(ServedReader, TheLockedDownProcessCanWriteNoFile) {
  TempDir dir;
  const std::string file = dir.path() + "/written";
  ::setenv("TERMINFO", dir.path().c_str(), 1);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // to see the refusal rather than die of it
    std::string error;
    // Each check leaves with its own code, from 10 up, so the status the parent sees tells which
    // one failed. _exit ends the child without running the exit handlers and buffer flushes it
    // inherited from the test program.
    if (!app::LockDownServed(&error)) ::_exit(10);
    // Opening and creating the file must still succeed; it is the write that is refused.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) ::_exit(11);
    // EFBIG for the very first byte means that the file size limit is zero.
    if (::write(fd, "x", 1) != -1 || errno != EFBIG) ::_exit(12);
    // The parent set TERMINFO before the fork, so the child inherited it and the lockdown must
    // have removed it.
    if (std::getenv("TERMINFO") != nullptr) ::_exit(13);
    // Once this flag is set it cannot be cleared, and programs started later cannot gain
    // privileges through set-user-ID files.
    if (::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) != 1) ::_exit(14);
    // The terminal is no regular file: writing to it still works.
    if (::write(STDERR_FILENO, "", 0) != 0) ::_exit(15);
    ::_exit(0);
  }
  ::unsetenv("TERMINFO");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only after a normal exit, so a child killed by a signal must fail
  // here first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
