// A staging folder that the build installs into, as `make install DESTDIR=...`
// would, and what the installed files are expected to be.
#pragma once

#include <string>
#include <vector>

#include "support/headless.h"

namespace testing_support {

// The build installed under `prefix` inside a fresh folder; Problem() says why not.
class StagedInstall {
 public:
  explicit StagedInstall(const std::string& prefix);
  const std::string& Problem() const { return problem_; }
  // A path under the prefix, inside the staging folder.
  std::string Path(const std::string& relative) const;

 private:
  TempDir stage_;
  std::string prefix_;
  std::string problem_;
};

// The files an install puts under its prefix, as relative paths.
std::vector<std::string> InstalledFiles();

// The PNG's width and height from its header; false when it is no PNG.
bool PngSize(const std::string& path, int* width, int* height);

// The number of CR bytes in a file.
int CarriageReturns(const std::string& path);

// The first of these programs that is not on PATH, or "".
std::string MissingProgram(const std::vector<std::string>& names);

}  // namespace testing_support
