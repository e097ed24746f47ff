// Runs the reader in this process under the headless host and reads back what its
// snapshots recorded.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

struct Snapshot {
  std::vector<std::uint8_t> screen;  // 4000 bytes
  std::vector<std::uint8_t> frame;   // 65,536 bytes
  nlohmann::json json;

  std::uint8_t Char(int row, int column) const { return screen[160 * row + 2 * column]; }
  std::uint8_t Attr(int row, int column) const { return screen[160 * row + 2 * column + 1]; }
  // Row `row`'s characters from `column`, `length` cells.
  std::string Text(int row, int column, int length) const;
};

struct RunResult {
  int status = -1;
  std::string error;
  std::map<std::string, Snapshot> snaps;  // by label; "final" always present

  const Snapshot& operator[](const std::string& label) const;
};

struct RunOptions {
  bool vga = true;
  std::string directory;  // the current directory for the run; empty: a fresh empty one
};

// A folder that is removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

RunResult RunScript(const std::string& script, const RunOptions& options = {});

// Byte offsets at which two screens differ.
std::vector<int> ChangedCells(const Snapshot& before, const Snapshot& after);

// Runs the built kesh binary with these arguments; returns its exit status and
// what it wrote.
ProcessResult RunKesh(const std::vector<std::string>& args, const std::string& directory = "",
                      const std::string& input = "");

}  // namespace testing_support
