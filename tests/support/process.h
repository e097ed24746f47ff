// Runs a program to its end and collects what it printed.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ProcessRun {
  std::vector<std::string> argv;  // argv[0] is looked up in PATH unless it holds a '/'
  std::string directory;          // where it runs; empty: here
  std::string input;              // its standard input
  std::vector<std::pair<std::string, std::string>> set_env;
  std::vector<std::string> unset_env;
  std::chrono::milliseconds timeout{0};  // 0: wait as long as it takes
};

struct ProcessResult {
  int status = -1;  // the exit status, 128 + the signal that ended it, -1 when timed out
  std::string out;
  std::string err;
};

ProcessResult RunProcess(const ProcessRun& run);

}  // namespace testing_support
