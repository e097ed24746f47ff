// The Debian package: built with CPack, holding the installed files and the
// libraries dpkg-shlibdeps found, passing lintian without an error or a warning,
// and working when unpacked into a folder of its own (never into this system): the
// program finds its issue and its pictures module there.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/headless.h"
#include "support/installed.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::ProcessRun;
using testing_support::RunProcess;
using testing_support::TempDir;

ProcessResult RunTool(const std::vector<std::string>& argv, const std::string& directory = "") {
  ProcessRun run;
  run.argv = argv;
  run.directory = directory;
  return RunProcess(run);
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Package, BuildsPassesLintianAndRunsUnpacked) {
  if (const std::string missing =
          testing_support::MissingProgram({"dpkg-deb", "dpkg-shlibdeps", "file", "lintian"});
      !missing.empty()) {
    GTEST_SKIP() << missing << " is not installed (scripts/setup-deps test)";
  }
  TempDir out;
  const ProcessResult built = RunTool({KESH_CPACK, "-G", "DEB", "-B", out.path(), "--config",
                                       std::string(KESH_BINARY_DIR) + "/CPackConfig.cmake"});
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  std::string deb;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
  ASSERT_FALSE(deb.empty()) << built.out;

  // Every installed file under /usr, owned by root.
  const ProcessResult contents = RunTool({"dpkg-deb", "--contents", deb});
  ASSERT_EQ(contents.status, 0) << contents.err;
  for (const std::string& file : testing_support::InstalledFiles()) {
    EXPECT_NE(contents.out.find(" ./usr/" + file + "\n"), std::string::npos) << file;
  }
  for (const std::string& line : LinesOf(contents.out)) {
    EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
  }

  // The libraries come from dpkg-shlibdeps, each with the version it needs.
  const ProcessResult depends = RunTool({"dpkg-deb", "--field", deb, "Depends"});
  for (const char* library : {"libc6 (>= ", "libsdl2-2.0-0 (>= ", "libtinfo6 (>= ",
                              "libpng16-16 (>= ", "zlib1g (>= ", "libgcc-s1 (>= "}) {
    EXPECT_NE(depends.out.find(library), std::string::npos) << depends.out;
  }
  const ProcessResult description = RunTool({"dpkg-deb", "--field", deb, "Description"});
  EXPECT_EQ(description.out.rfind("reader for KESH Magazine #2, a DOS electronic magazine\n", 0),
            0u)
      << description.out;
  EXPECT_GT(LinesOf(description.out).size(), 5u) << "an extended description";

  const ProcessResult lint = RunTool({"lintian", "--fail-on", "error,warning", deb});
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  for (const std::string& line : LinesOf(lint.out)) {
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
  }

  // Unpacked anywhere, the program finds the issue it came with.
  TempDir root, empty;
  const ProcessResult unpacked = RunTool({"dpkg-deb", "-x", deb, root.path()});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  const ProcessResult list = RunTool({root.path() + "/usr/bin/kesh", "--list"}, empty.path());
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.rfind("1.1  Editorial        ", 0), 0u) << list.out;
  const ProcessResult cat = RunTool({root.path() + "/usr/bin/kesh", "--cat", "2.3"}, empty.path());
  EXPECT_EQ(cat.status, 0) << cat.err;
  EXPECT_NE(cat.out.find("M O D E   1 3 h   M A G I C"), std::string::npos);
  // And the pictures module it came with.
  const ProcessResult snap = RunTool(
      {root.path() + "/usr/bin/kesh", "--headless", "--keys", "snap:menu esc", "--snap-dir", "s"},
      empty.path());
  EXPECT_EQ(snap.status, 0) << snap.err;
  int width = 0, height = 0;
  EXPECT_TRUE(testing_support::PngSize(empty.path() + "/s/menu.png", &width, &height));
  EXPECT_EQ(width, 720);
}

}  // namespace
