// Getting a script into a headless run from hostile places: sources that cannot be
// read, sources without end, and tokens made to upset the terminal that shows the
// error. Each is refused with status 2 and one printable line naming what was wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "hosts/headless/script.h"
#include "support/headless.h"
#include "support/messages.h"
#include "support/process.h"

namespace {

using testing_support::ExpectOnePrintableLine;
using testing_support::RunKesh;
using testing_support::TempDir;
using namespace std::string_literals;

// The largest script accepted, in bytes, taken from the reader's own header. The expected messages
// spell it out as 64 MiB, so a change to the constant needs a change to those strings too.
constexpr std::size_t Limit = hosts::MaxScriptBytes;

// Runs a shell command line with "$0" set to the kesh binary.
testing_support::ProcessResult Shell(const std::string& command) {
  testing_support::ProcessRun run;
  // With sh -c, the first argument after the command string becomes $0 rather than $1. The
  // commands can then name the binary without its path being pasted into shell text.
  run.argv = {"sh", "-c", command, KESH_BINARY};
  return testing_support::RunProcess(run);
}

TEST(ScriptReading, UnreadableEndlessAndHostileScriptsGiveOneLineAndStatusTwo) {
  TempDir dir;
  const std::string folder = dir.path() + "/a-folder";
  std::filesystem::create_directory(folder);
  // The s suffix keeps the literal's full length. A plain literal would be cut at the NUL when
  // made into a string, leaving only "esc a" and no odd token to refuse.
  const std::string with_nul = dir.Write("nul.txt", "esc a\0b right"s);
  const std::string long_token = dir.Write("long.txt", "esc " + std::string(100000, 'x'));
  const std::string hostile = dir.Write("hostile.txt", "\x1b]2;PWNED\a\x1b[?1049h");
  // Resizing needs a file that exists, so one byte is written first. The unnamed stream closes at
  // the end of its statement, before the size changes.
  const std::string oversized = dir.path() + "/big.txt";
  { std::ofstream(oversized) << ' '; }
  std::filesystem::resize_file(oversized, Limit + 1);  // sparse: nothing is written

  // Single commands use exec, so the status is kesh's own. In the pipelines kesh stands last, and
  // the shell returns the status of the last command. Doubled backslashes reach the shell as
  // single ones, so printf and tr make the raw bytes there.
  struct Case {
    const char* what;
    std::string command;  // "$0" is kesh
    std::string message;
  } cases[] = {
      {"standard input closed", "exec \"$0\" --headless --script - <&-",
       "kesh: cannot read the script on standard input: Bad file descriptor\n"},
      {"a folder", "exec \"$0\" --headless --script " + folder,
       "kesh: cannot read the script in '" + folder + "': Is a directory\n"},
      {"no such file", "exec \"$0\" --headless --script " + dir.path() + "/none",
       "kesh: cannot read the script in '" + dir.path() + "/none': No such file or directory\n"},
      {"/dev/zero", "exec \"$0\" --headless --script /dev/zero",
       "kesh: the script in '/dev/zero' is larger than 64 MiB\n"},
      {"a file one byte over the limit", "exec \"$0\" --headless --script " + oversized,
       "kesh: the script in '" + oversized + "' is larger than 64 MiB\n"},
      {"an endless pipe", "yes esc | \"$0\" --headless --script -",
       "kesh: the script on standard input is larger than 64 MiB\n"},
      {"a pipe one byte over the limit",
       "head -c " + std::to_string(Limit + 1) +
           " /dev/zero | tr '\\0' ' ' | \"$0\" --headless "
           "--script -",
       "kesh: the script on standard input is larger than 64 MiB\n"},
      {"a NUL inside a token", "exec \"$0\" --headless --script " + with_nul,
       "kesh: token 2 'a\\x00b': unknown key\n"},
      {"a token of 100,000 bytes", "exec \"$0\" --headless --script " + long_token,
       "kesh: token 2 '" + std::string(40, 'x') + "…': unknown key\n"},
      {"escape sequences in a file", "exec \"$0\" --headless --script " + hostile,
       "kesh: token 1 '\\x1b]2;PWNED\\x07\\x1b[?1049h': unknown key\n"},
      {"escape sequences in --keys",
       "exec \"$0\" --headless --keys \"$(printf 'esc \\033]2;PWNED\\007\\033[?1049h')\"",
       "kesh: token 2 '\\x1b]2;PWNED\\x07\\x1b[?1049h': unknown key\n"},
      {"a C1 control in --keys", "exec \"$0\" --headless --keys \"$(printf 'x\\302\\233')\"",
       "kesh: token 1 'x\\xc2\\x9b': unknown key\n"},
      {"an unknown option", "exec \"$0\" --headless \"$(printf -- '--\\033[2J')\"",
       "kesh: unknown option '--\\x1b[2J'; try 'kesh --help'\n"},
  };
  for (const Case& c : cases) {
    const auto result = Shell(c.command);
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_EQ(result.err, c.message) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    // Checked apart from the comparison above, so a raw control byte put into an expected message
    // by mistake does not pass unseen.
    ExpectOnePrintableLine(result.err, c.what);
  }
}

TEST(ScriptReading, AScriptOfExactlyTheLimitIsReadFromAPipe) {
  // The five bytes of "right" and Limit - 5 spaces make exactly Limit bytes, joined into one
  // stream by the braces. The zero bytes become spaces, which only separate tokens, so the padding
  // adds none.
  const auto result = Shell("{ printf right; head -c " + std::to_string(Limit - 5) +
                            " /dev/zero | tr '\\0' ' '; } | \"$0\" --headless --script -");
  // Status 3 means the script was accepted and ran out while the program was still going; a
  // refusal would give 2.
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_EQ(result.err, "kesh: script ended\n");
}

TEST(ScriptReading, AKeysArgumentOverTheLimitIsRefusedLikeAFile) {
  // The system allows no argument that long, so the run is asked for it directly.
  app::HeadlessRequest request;
  // Nothing but spaces, so no token can be at fault and only the size can cause the refusal.
  request.script = std::string(Limit + 1, ' ');
  std::string error;
  EXPECT_EQ(app::RunHeadless(std::move(request), &error), 2);
  // No file or standard input is named here, since the script came as a string, and the returned
  // text has no newline.
  EXPECT_EQ(error, "kesh: the script is larger than 64 MiB");

  // The request was moved from above, so it is set back to its defaults before it is used again.
  request = {};
  request.script = "right" + std::string(Limit - 5, ' ');
  EXPECT_EQ(app::RunHeadless(std::move(request), &error), 3);
  EXPECT_EQ(error, "kesh: script ended");
}

}  // namespace
