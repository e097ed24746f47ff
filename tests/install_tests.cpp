// kesh installed into a staging folder under a prefix of its own, then run from
// folders elsewhere: it finds the issue and the modules installed with it, reads a
// folder it is given, refuses one without articles, exports text, and its manual page, desktop
// entry and metadata pass their linters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "support/headless.h"
#include "support/installed.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::ProcessRun;
using testing_support::RunProcess;
using testing_support::TempDir;

// Runs the staged program, mostly from a folder that holds no articles. That way an issue it reads
// can only be the one installed with it or the one named in its arguments, not one that happens to
// lie in the current folder.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a broken
    // install.
    if (!staged_.Problem().empty()) GTEST_FAIL() << staged_.Problem();
  }

  // The staged program, run in `directory`.
  ProcessResult Kesh(const std::vector<std::string>& args, const std::string& directory) const {
    ProcessRun run;
    // The staged program is started by its full path, so a kesh elsewhere on the search path is
    // not picked up.
    run.argv = {staged_.Path("bin/kesh")};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.directory = directory;
    return RunProcess(run);
  }

  // Any prefix serves: the program finds its issue from where it is.
  testing_support::StagedInstall staged_{"/opt/kesh"};
  TempDir empty_;
};

TEST_F(Installed, EveryFileIsInPlace) {
  for (const std::string& file : testing_support::InstalledFiles()) {
    EXPECT_TRUE(fs::is_regular_file(staged_.Path(file))) << file;
  }
  // The issue's source folder is not part of what gets installed.
  EXPECT_FALSE(fs::exists(staged_.Path("share/kesh/issue/source")));
  // The pixels must match the folder name: 48x48/apps/kesh.png has to be 48 wide and 48 high.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    int width = 0, height = 0;
    ASSERT_TRUE(testing_support::PngSize(
        staged_.Path("share/icons/hicolor/" + square + "/apps/kesh.png"), &width, &height));
    EXPECT_EQ(width, size);
    EXPECT_EQ(height, size);
  }
}

// The names of an ELF64 file's sections, read by the format's own layout.
std::vector<std::string> SectionNames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto read = [&](std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | std::uint8_t(bytes.at(at + i));
    return value;
  };
  std::vector<std::string> names;
  if (bytes.compare(0, 4,
                    "\x7f"
                    "ELF") != 0 ||
      bytes.at(4) != 2)
    return names;
  const std::uint64_t sections = read(0x28, 8);
  const std::uint64_t entry_size = read(0x3A, 2), count = read(0x3C, 2), names_at = read(0x3E, 2);
  const std::uint64_t strings = read(sections + names_at * entry_size + 0x18, 8);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t name = read(sections + i * entry_size, 4);
    names.emplace_back(bytes.c_str() + strings + name);
  }
  return names;
}

// `make install`, as the package, installs the program and its modules without their
// symbols and debugging information.
TEST_F(Installed, ProgramAndModulesAreStripped) {
  for (const std::string& file :
       {std::string("bin/kesh"), std::string(KESH_MODULE_DIR) + "/kesh-window.so",
        std::string(KESH_MODULE_DIR) + "/kesh-pictures.so"}) {
    const std::vector<std::string> names = SectionNames(staged_.Path(file));
    ASSERT_FALSE(names.empty()) << file;
    EXPECT_EQ(std::count(names.begin(), names.end(), ".text"), 1) << file;
    for (const std::string& name : names) {
      EXPECT_NE(name.rfind(".debug", 0), 0u) << file << ": " << name;
      EXPECT_NE(name, ".symtab") << file;
    }
  }
}

TEST_F(Installed, FindsItsOwnIssueFromAnEmptyFolder) {
  // Enter opens an article and the snapshot catches it in the pager; the first esc goes back to
  // the menu and the second leaves. The relative "snaps" is taken from the folder the program runs
  // in, so the record lies under empty_.
  auto result = Kesh({"--headless", "--keys", "enter snap:open esc esc", "--snap-dir", "snaps"},
                     empty_.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::ifstream in(empty_.path() + "/snaps/open.json");
  const nlohmann::json snap = nlohmann::json::parse(in);
  EXPECT_EQ(snap["where"], "pager");
  // The expected count comes from the installed article itself, one line for each carriage return,
  // so the test holds when the text changes.
  EXPECT_EQ(snap["pager"]["LineCount"],
            testing_support::CarriageReturns(staged_.Path("share/kesh/issue/article.1_1")));
  // The picture is written by the module installed with the program.
  int width = 0, height = 0;
  EXPECT_TRUE(testing_support::PngSize(empty_.path() + "/snaps/open.png", &width, &height));
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 400);
}

TEST_F(Installed, ItsOwnIssueComesBeforeAnIssueBesideIt) {
  // An issue beside the program is where a build folder keeps the source tree's; an
  // installed program reads the issue installed with it.
  const std::string beside = staged_.Path("bin/issue");
  fs::create_directory(beside);
  std::ofstream(beside + "/article.1_1") << "x\r\n";
  const auto list = Kesh({"--list"}, empty_.path());
  ASSERT_EQ(list.status, 0) << list.err;
  const std::string size =
      std::to_string(fs::file_size(staged_.Path("share/kesh/issue/article.1_1")));
  EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "1.1  Editorial        " + size);
}

// The article written here has two carriage returns, so a LineCount of 2 shows that the named
// folder was read.
TEST_F(Installed, ReadsTheFolderItIsGiven) {
  TempDir issue;
  issue.Write("article.1_1", "a\r\nb\r\n");
  auto result = Kesh({"--headless", "--keys", "enter snap:open esc esc", "--snap-dir",
                      empty_.path() + "/snaps", issue.path()},
                     empty_.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::ifstream in(empty_.path() + "/snaps/open.json");
  EXPECT_EQ(nlohmann::json::parse(in)["pager"]["LineCount"], 2);
}

TEST_F(Installed, AFolderWithoutArticlesGivesOneLine) {
  // A named folder gets no fallback: the same empty folder that leads to the installed issue when
  // it is merely the current one is an error when given as an argument.
  auto result = Kesh({"--headless", "--keys", "esc", empty_.path()}, empty_.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "kesh: no article files (article.1_1 to article.5_7) in '" + empty_.path() + "'\n");
}

TEST_F(Installed, ExportsText) {
  TempDir issue;
  // The length is passed because the text holds a zero byte, where a plain C string would end. The
  // fourteen bytes stop at the second carriage return, and the export still ends that line.
  issue.Write("article.4_2", std::string("\xc9\xcd\xbb\r\n\xba\t\x1b[0m\0\xba\r\n", 14));
  auto cat = Kesh({"--cat", "4.2", issue.path()}, empty_.path());
  EXPECT_EQ(cat.status, 0) << cat.err;
  // Bytes come out as the characters of the PC's code page 437 in UTF-8: 0xC9, 0xCD and 0xBB turn
  // into box corners and a bar, and the escape byte into an arrow, so it cannot start a terminal
  // sequence. The zero byte becomes a space, the tab stays, and lines end in a bare newline.
  EXPECT_EQ(cat.out, "╔═╗\n║\t←[0m ║\n");
  auto list = Kesh({"--list", issue.path()}, empty_.path());
  EXPECT_EQ(list.status, 0) << list.err;
  // The 14 is the article's size in bytes. The leading newline in the pattern ties the match to
  // the start of a row.
  EXPECT_NE(list.out.find("\n4.2  Core War         14\n"), std::string::npos) << list.out;
}

TEST_F(Installed, FilesPassTheirLinters) {
  // One missing tool skips all the checks, and the message names it.
  if (const std::string missing = testing_support::MissingProgram(
          {"desktop-file-validate", "appstreamcli", "groff", "man", "zcat"});
      !missing.empty()) {
    GTEST_SKIP() << missing << " is not installed (scripts/setup-deps test)";
  }
  const std::string page = staged_.Path("share/man/man1/kesh.1.gz");
  // Each check is a command with the variables it needs. The shell gets the page as $1, so its
  // path is not parsed as shell text, and the pipeline's status is groff's. MANWIDTH fixes the
  // width at 80 columns, so warnings about long lines do not depend on the terminal.
  struct Lint {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> env;
  } lints[] = {
      {{"desktop-file-validate",
        staged_.Path("share/applications/io.github.kesh_reader.kesh.desktop")},
       {}},
      {{"appstreamcli", "validate", "--no-net",
        staged_.Path("share/metainfo/io.github.kesh_reader.kesh.metainfo.xml")},
       {}},
      {{"sh", "-c", "zcat \"$1\" | groff -ww -z -man", "sh", page}, {}},
      {{"man", "--warnings", "-l", page}, {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}}},
  };
  for (const Lint& lint : lints) {
    ProcessRun run;
    run.argv = lint.argv;
    run.set_env = lint.env;
    const ProcessResult result = RunProcess(run);
    EXPECT_EQ(result.status, 0) << lint.argv[0] << ": " << result.out << result.err;
    // Each stays silent about the files: a warning is a failure too.
    const bool silent = lint.argv[0] == "appstreamcli"
                            ? result.out.find("Validation was successful.") != std::string::npos
                            : result.err.empty();
    // appstreamcli gives its verdict on standard output, so its success line is looked for; the
    // others must leave standard error empty.
    EXPECT_TRUE(silent) << lint.argv[0] << ": " << result.out << result.err;
  }
}

}  // namespace
