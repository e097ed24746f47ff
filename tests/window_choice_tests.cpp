// Which host kesh picks when DISPLAY names a desktop that does not answer: never a
// window that nobody can see; and which of its modules each kind of run loads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/headless.h"
#include "support/installed.h"
#include "support/process.h"

namespace {

// A display number with no server behind it.
std::string DeadDisplay() {
  for (int n = 917; n < 999; ++n) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
      return ":" + std::to_string(n);
  }
  return ":999";
}

class DeadDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr) saved_ = display;
    had_display_ = display != nullptr;
    ::setenv("DISPLAY", DeadDisplay().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // What SDL's D-Bus start-up keeps cannot be told from a leak of ours.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    had_lsan_ = lsan != nullptr;
    if (had_lsan_) saved_lsan_ = lsan;
    ::setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
  }
  void TearDown() override {
    if (had_lsan_) {
      ::setenv("LSAN_OPTIONS", saved_lsan_.c_str(), 1);
    } else {
      ::unsetenv("LSAN_OPTIONS");
    }
    if (had_display_) {
      ::setenv("DISPLAY", saved_.c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }

  std::string saved_, saved_lsan_;
  bool had_display_ = false, had_lsan_ = false;
};

TEST_F(DeadDesktop, WindowIsRefusedAtOnceWithOneLine) {
  auto result = testing_support::RunKesh({"--window"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "kesh: could not open a window: no desktop answers; kesh --terminal runs in this "
            "terminal\n");
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
}

TEST_F(DeadDesktop, AutomaticChoiceFallsBackToTheTerminal) {
  // Standard input is no terminal here, so the terminal host says so and stops.
  auto result = testing_support::RunKesh({});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "kesh: standard input is not a terminal\n");
}

// Each of the program's modules, with the libraries it brings, is loaded only when it
// is needed. SDL only to open a window: never for the help, the headless host or the
// terminal, and not even looked for when the environment names no desktop. libpng and
// zlib only for the first picture written. The dynamic loader says what it loads.
TEST(ProgramModules, AreLoadedOnlyWhenNeeded) {
  testing_support::TempDir snaps;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    bool window, pictures;
  } cases[] = {
      {"--help", {"--help"}, {{"DISPLAY", ":0"}}, false, false},
      {"--version", {"--version"}, {}, false, false},
      {"the headless host", {"--headless", "--keys", "esc"}, {{"DISPLAY", ":0"}}, false, false},
      {"a headless snapshot",
       {"--headless", "--keys", "snap:menu esc", "--snap-dir", snaps.path()},
       {},
       false,
       true},
      {"--terminal", {"--terminal"}, {{"DISPLAY", ":0"}}, false, false},
      {"the automatic choice without a desktop", {}, {}, false, false},
      {"the automatic choice with a desktop named", {}, {{"DISPLAY", DeadDisplay()}}, true, false},
  };
  struct Library {
    const char* file;
    bool Case::*loaded;
  } libraries[] = {
      {"kesh-window.so", &Case::window},     {"libSDL2", &Case::window},
      {"kesh-pictures.so", &Case::pictures}, {"libpng16.so", &Case::pictures},
      {"libz.so", &Case::pictures},
  };
  for (const Case& c : cases) {
    testing_support::ProcessRun run;
    run.argv = {KESH_BINARY};
    run.argv.insert(run.argv.end(), c.args.begin(), c.args.end());
    run.directory = std::string(KESH_SOURCE_DIR) + "/issue";
    run.set_env = c.env;
    run.set_env.push_back({"LD_DEBUG", "files"});
    run.set_env.push_back({"LSAN_OPTIONS", "detect_leaks=0"});
    run.unset_env = {"WAYLAND_DISPLAY"};
    if (c.env.empty()) run.unset_env.push_back("DISPLAY");
    run.timeout = std::chrono::seconds(20);
    const testing_support::ProcessResult result = testing_support::RunProcess(run);
    const std::string& loader = result.err;
    for (const Library& library : libraries) {
      EXPECT_EQ(loader.find(library.file) != std::string::npos, c.*library.loaded)
          << c.what << ": " << library.file;
    }
#if !KESH_RUNTIME_BRINGS_LIBM
    // Unless the C++ or the sanitizers' runtime brings it, libm comes with libpng or SDL.
    EXPECT_EQ(loader.find("libm.so") != std::string::npos, c.window || c.pictures) << c.what;
#endif
  }
}

// Installed, the program finds its window module in the library folder, from where
// the program itself is.
TEST(WindowModule, AnInstalledProgramFindsItsModule) {
  testing_support::StagedInstall staged("/opt/kesh");
  if (!staged.Problem().empty()) GTEST_SKIP() << staged.Problem();
  testing_support::ProcessRun run;
  run.argv = {staged.Path("bin/kesh"), "--window"};
  run.set_env = {
      {"DISPLAY", DeadDisplay()}, {"LD_DEBUG", "files"}, {"LSAN_OPTIONS", "detect_leaks=0"}};
  run.unset_env = {"WAYLAND_DISPLAY"};
  run.timeout = std::chrono::seconds(20);
  const testing_support::ProcessResult result = testing_support::RunProcess(run);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(staged.Path("bin/../" KESH_MODULE_DIR "/kesh-window.so")),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("kesh: could not open a window"), std::string::npos) << result.err;
}

}  // namespace
