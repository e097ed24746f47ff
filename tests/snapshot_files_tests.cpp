// The snapshot folder as others may share it: links planted under the names of the
// files are replaced and never followed, and a folder the run cannot use is refused
// before anything runs.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/headless.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunKesh;
using testing_support::TempDir;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Given a link under each name a run writes, one to a file of someone else's and one
// to a name that does not exist yet, when the run takes its snapshots, then each
// link has become the snapshot file and no target was written or made.
TEST(SnapshotFiles, PlantedLinksAreReplacedAndTheirTargetsLeftAlone) {
  TempDir dir;
  const fs::path snaps = fs::path(dir.path()) / "snaps";
  const fs::path elsewhere = fs::path(dir.path()) / "elsewhere";
  fs::create_directories(snaps);
  fs::create_directories(elsewhere);
  struct Kind {
    const char* extension;
    std::size_t size;  // 0: any
  } kinds[] = {{".screen", 4000}, {".frame", 65536}, {".json", 0}, {".png", 0}};
  for (const Kind& kind : kinds) {
    const fs::path target = elsewhere / (std::string("precious") + kind.extension);
    std::ofstream(target) << "kept as it was";
    fs::create_symlink(target, snaps / (std::string("page") + kind.extension));
    fs::create_symlink(elsewhere / (std::string("never") + kind.extension),
                       snaps / (std::string("final") + kind.extension));
  }

  const auto result =
      RunKesh({"--headless", "--keys", "right snap:page esc", "--snap-dir", snaps.string()});
  ASSERT_EQ(result.status, 0) << result.err;

  for (const Kind& kind : kinds) {
    const std::string extension = kind.extension;
    EXPECT_EQ(Contents(elsewhere / ("precious" + extension)), "kept as it was") << extension;
    EXPECT_FALSE(fs::exists(elsewhere / ("never" + extension))) << extension;
    for (const char* label : {"page", "final"}) {
      const fs::path file = snaps / (label + extension);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
      if (kind.size != 0) {
        EXPECT_EQ(fs::file_size(file), kind.size) << file;
      }
    }
  }
  EXPECT_EQ(Contents(snaps / "page.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(snaps)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"final.frame", "final.json", "final.png", "final.screen",
                                          "page.frame", "page.json", "page.png", "page.screen"}))
      << "no temporary file is left behind";
}

// One rule for a --snap-dir the run cannot use, whether it cannot be made or cannot
// be written in, however strange its name: status 2 and one line before anything runs,
// the name shown with nothing in it that acts on a terminal. Status 4 stays for a
// snapshot that fails once the run is under way.
TEST(SnapshotFiles, AFolderThatCannotBeMadeOrWrittenInIsRefusedBeforeTheRun) {
  TempDir dir;
  const std::string file = dir.Write("a-file", "x");
  const std::string loop = dir.path() + "/loop";
  fs::create_symlink("loop", loop);
  const std::string dangling = dir.path() + "/dangling";
  fs::create_symlink("nowhere", dangling);
  const std::string long_name = dir.path() + "/" + std::string(300, 'n');
  std::string past_limit = dir.path();
  while (past_limit.size() <= PATH_MAX) past_limit += "/.";
  past_limit += "/snaps";
  struct Case {
    const char* what;
    std::string snap_dir;
    std::string message;
  } cases[] = {
      {"a file stands under the name", file, "kesh: " + file + ": not a folder\n"},
      {"a file stands where a parent would be", file + "/snaps",
       "kesh: " + file + "/snaps: cannot create: Not a directory\n"},
      {"a folder in which nobody creates files", "/proc/self",
       "kesh: /proc/self: cannot write: No such file or directory\n"},
      {"a link to itself", loop,
       "kesh: " + loop + ": cannot create: Too many levels of symbolic links\n"},
      {"a link to nothing", dangling,
       "kesh: " + dangling + ": a link to something that does not exist\n"},
      {"a name longer than a file system allows", long_name,
       "…: cannot create: File name too long\n"},
      {"a path longer than the system allows", past_limit,
       "…: cannot create: File name too long\n"},
      {"escape bytes in the name", file + "/\x1b]0;title\a",
       "kesh: " + file + "/\\x1b]0;title\\x07: cannot create: Not a directory\n"},
  };
  for (const Case& c : cases) {
    const auto result = RunKesh({"--headless", "--keys", "snap:x esc", "--snap-dir", c.snap_dir});
    EXPECT_EQ(result.status, 2) << c.what;
    // A name too long to show whole is cut short: only the reason after it is known.
    if (c.message.starts_with("…")) {
      EXPECT_TRUE(result.err.starts_with("kesh: " + dir.path())) << c.what << ": " << result.err;
      EXPECT_TRUE(result.err.ends_with(c.message)) << c.what << ": " << result.err;
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << c.what << ": one line";
    } else {
      EXPECT_EQ(result.err, c.message) << c.what;
    }
  }

  // Permissions hold back everyone but the superuser.
  if (::geteuid() != 0) {
    const fs::path read_only = fs::path(dir.path()) / "read-only";
    fs::create_directory(read_only);
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
    const auto result =
        RunKesh({"--headless", "--keys", "snap:x esc", "--snap-dir", read_only.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "kesh: " + read_only.string() + ": cannot write: Permission denied\n");
    EXPECT_TRUE(fs::is_empty(read_only));
  }
}

// Given the program alone in a folder, or beside a file that is no module, or beside a
// module of another build, when a run takes a snapshot, then the picture fails as
// any picture that cannot be written does: status 4 and one line that names the
// module's file and why it could not be loaded; the rest of the snapshot is written.
TEST(SnapshotFiles, WithoutItsPicturesModuleTheSnapshotFailsWithOneLine) {
  struct Case {
    const char* what;
    std::string beside;  // copied beside the program as its pictures module; empty: none
    std::string contents;
    std::string reason;  // after "cannot load the pictures module: ", from the program's folder
  } cases[] = {
      {"no module", "", "",
       "kesh-pictures.so is neither beside the program nor in {}/../" KESH_MODULE_DIR},
      {"a file that is no library", "", "not a shared object", "{}/kesh-pictures.so: "},
      {"a module of another build", KESH_OTHER_BUILD_PICTURES, "",
       "kesh-pictures.so is of another build"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path program = fs::path(dir.path()) / "kesh";
    fs::copy_file(KESH_BINARY, program);
    const fs::path module = fs::path(dir.path()) / "kesh-pictures.so";
    if (!c.beside.empty()) fs::copy_file(c.beside, module);
    if (!c.contents.empty()) dir.Write("kesh-pictures.so", c.contents);
    std::string reason = c.reason;
    if (const std::size_t at = reason.find("{}"); at != std::string::npos)
      reason.replace(at, 2, dir.path());

    const std::string snaps = dir.path() + "/snaps";
    testing_support::ProcessRun run;
    run.argv = {program.string(),
                "--headless",
                "--keys",
                "snap:menu esc",
                "--snap-dir",
                snaps,
                std::string(KESH_SOURCE_DIR) + "/issue"};
    const testing_support::ProcessResult result = testing_support::RunProcess(run);
    EXPECT_EQ(result.status, 4) << c.what;
    const std::string line =
        "kesh: " + snaps + "/menu.png: cannot load the pictures module: " + reason;
    EXPECT_EQ(result.err.substr(0, line.size()), line) << c.what;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << c.what << ": one line";
    EXPECT_FALSE(fs::exists(snaps + "/menu.png")) << c.what;
    EXPECT_TRUE(fs::exists(snaps + "/menu.json")) << c.what;
  }
}

}  // namespace
