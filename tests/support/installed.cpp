/*
 * Installs the built program into a temporary folder and offers what tests need to check the
 * result: the list of files expected there, the size of a PNG, a count of carriage returns and a
 * search for missing programs.
 */
#include "support/installed.h"

#include <algorithm>
#include <fstream>

#include "support/xvfb.h"

namespace testing_support {

// A failed install does not throw; it leaves its message in problem_.
StagedInstall::StagedInstall(const std::string& prefix) : prefix_(prefix) {
  ProcessRun run;
  // As `make install` does it.
  run.argv = {KESH_CMAKE, "--install", KESH_BINARY_DIR, "--prefix", prefix, "--strip"};
  run.set_env = {{"DESTDIR", stage_.path()}};
  const ProcessResult result = RunProcess(run);
  if (result.status != 0) problem_ = "cmake --install failed: " + result.err;
}

std::string StagedInstall::Path(const std::string& relative) const {
  // With the stage at /tmp/s and the prefix /usr, "bin/kesh" becomes /tmp/s/usr/bin/kesh, because
  // DESTDIR goes in front of the prefix.
  return stage_.path() + prefix_ + "/" + relative;
}

std::vector<std::string> InstalledFiles() {
  std::vector<std::string> files = {
      "bin/kesh",
      std::string(KESH_MODULE_DIR) + "/kesh-window.so",
      std::string(KESH_MODULE_DIR) + "/kesh-pictures.so",
      "share/man/man1/kesh.1.gz",
      "share/applications/io.github.kesh_reader.kesh.desktop",
      "share/metainfo/io.github.kesh_reader.kesh.metainfo.xml",
      "share/icons/hicolor/scalable/apps/kesh.svg",
      "share/doc/kesh/README.md",
      "share/doc/kesh/copyright",
      "share/doc/kesh/changelog.gz",
  };
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    files.push_back("share/icons/hicolor/" + square + "/apps/kesh.png");
  }
  for (int c = 1; c <= 5; ++c) {
    for (int i = 1; i <= 7; ++i) {
      // Two numbers are left out of the third group, so there are 33 articles and not 35.
      if (c == 3 && (i == 3 || i == 4)) continue;
      files.push_back("share/kesh/issue/article." + std::to_string(c) + "_" + std::to_string(i));
    }
  }
  return files;
}

// Reads only the first 24 bytes: the signature, the first chunk's length and type, then width and
// height. On false the outputs are left untouched.
bool PngSize(const std::string& path, int* width, int* height) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!in || !std::equal(signature, signature + 8, header)) return false;
  auto big_endian = [&](int at) {
    // PNG stores numbers highest byte first: 0, 0, 1, 0 is 256.
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  *width = big_endian(16);
  *height = big_endian(20);
  return true;
}

int CarriageReturns(const std::string& path) {
  // Binary mode, so that no line ending is translated before it is counted.
  std::ifstream in(path, std::ios::binary);
  int count = 0;
  for (char ch; in.get(ch);) count += ch == '\r';
  return count;
}

// Returns the first name not found, or "" when all are there.
std::string MissingProgram(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!HaveProgram(name)) return name;
  }
  return "";
}

}  // namespace testing_support
