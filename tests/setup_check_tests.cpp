// The check at the end of `make test`: of the programs the run called, one that no
// Debian package holds is named, and one that every Debian system has is not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/headless.h"
#include "support/installed.h"

namespace {

using testing_support::ProcessResult;
using testing_support::TempDir;

const std::string CheckTools = std::string(KESH_SOURCE_DIR) + "/scripts/check-tools";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `command` run by /bin/sh with `path` as its PATH.
ProcessResult Shell(const std::string& command, const std::string& path) {
  testing_support::ProcessRun run;
  run.argv = {"/bin/sh", "-c", command};
  run.set_env = {{"PATH", path}};
  return testing_support::RunProcess(run);
}

TEST(SetupCheck, NamesAProgramNoPackageHoldsAndNotOneEveryDebianHas) {
  if (!testing_support::MissingProgram({"dpkg-query"}).empty()) GTEST_SKIP() << "no dpkg here";
  // Stand-ins for two programs: one of our own, and the system's shell.
  TempDir own, system, shims;
  const std::string tool = own.Write("kesh-unpackaged-tool", "#!/bin/sh\necho ran\n");
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/bin/sh", (system.path() + "/sh").c_str()), 0);
  const std::string path = own.path() + ":" + system.path() + ":" + std::getenv("PATH");
  const std::string dir = shims.path() + "/shims";
  ASSERT_EQ(
      Shell("exec " + CheckTools + " shims " + dir + " " + own.path() + " " + system.path(), path)
          .status,
      0);

  // The stand-ins run the programs, and note them.
  EXPECT_EQ(Shell("kesh-unpackaged-tool; sh -c 'echo $0'", dir + ":" + path).out,
            "ran\n" + system.path() + "/sh\n");
  EXPECT_EQ(ReadFile(dir + "/called"), "kesh-unpackaged-tool\nsh\n");
  const ProcessResult check = Shell("exec " + CheckTools + " check " + dir, path);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err, "kesh: make test calls kesh-unpackaged-tool (" + tool +
                           "), which no Debian package here holds\n");
}

}  // namespace
