/*
 * Runs scripts through the reader inside the test process, or starts the built program, and
 * gathers the outcome. RunScript hands app::RunHeadless a throwaway snapshot folder, then loads
 * the files left there into a map by label. Temporary folders last only as long as their TempDir
 * objects, so the snapshots are read into memory before those go. The working directory belongs to
 * the whole process, so scripts must not run in parallel threads.
 */
#include "support/headless.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/headless_run.h"

namespace testing_support {
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The reader opens articles in the current directory, so a run changes into its own.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) : previous_(fs::current_path()) {
    fs::current_path(path);
  }
  ~CurrentDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

}  // namespace

std::string Snapshot::Text(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(Char(row, column + i));
  return text;
}

const Snapshot& RunResult::operator[](const std::string& label) const {
  auto found = snaps.find(label);
  // The map's own operator[] would insert an empty snapshot for a mistyped label; this one throws
  // instead.
  if (found == snaps.end()) throw std::runtime_error("no snapshot '" + label + "'");
  return found->second;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "kesh-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // Each entry gets its owner's rights back before the iterator steps into it, so a folder that a
  // test made unreadable can still be emptied. Errors are ignored, as a destructor must not throw.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = path_ + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return path;
}

RunResult RunScript(const std::string& script, const RunOptions& options) {
  TempDir snaps;
  TempDir cwd;
  RunResult run;
  app::HeadlessRequest request;
  request.script = script;
  request.snap_dir = snaps.path();
  request.vga_present = options.vga;
  {
    // The inner block puts the old directory back as soon as the run ends, even by an exception.
    CurrentDirectory here(options.directory.empty() ? cwd.path() : options.directory);
    run.status = app::RunHeadless(request, &run.error);
  }
  for (const auto& entry : fs::directory_iterator(snaps.path())) {
    // One .json stands for one snapshot: page.json gives the label "page".
    if (entry.path().extension() != ".json") continue;
    const std::string label = entry.path().stem().string();
    Snapshot snap;
    const fs::path base = fs::path(snaps.path()) / label;
    snap.screen = ReadAll(base.string() + ".screen");
    snap.frame = ReadAll(base.string() + ".frame");
    std::vector<std::uint8_t> json = ReadAll(base.string() + ".json");
    snap.json = nlohmann::json::parse(json.begin(), json.end());
    run.snaps[label] = std::move(snap);
  }
  return run;
}

std::vector<int> ChangedCells(const Snapshot& before, const Snapshot& after) {
  std::vector<int> changed;
  // Row 1, column 2 has its character at offset 164 and its attribute at 165.
  for (std::size_t i = 0; i < before.screen.size() && i < after.screen.size(); ++i) {
    if (before.screen[i] != after.screen[i]) changed.push_back(static_cast<int>(i));
  }
  return changed;
}

ProcessResult RunKesh(const std::vector<std::string>& args, const std::string& directory,
                      const std::string& input) {
  ProcessRun run;
  run.argv.push_back(KESH_BINARY);
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  run.directory = directory;
  run.input = input;
  return RunProcess(run);
}

}  // namespace testing_support
