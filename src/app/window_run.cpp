#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "app/interactive.h"
#include "app/quoted.h"
#include "app/run_program.h"
#include "hosts/common/session_script.h"
#include "hosts/window/window_host.h"

namespace app {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool WindowAvailable() {
  return (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) && hosts::DisplayAvailable();
}

int RunInWindow(const Options& options, std::string* error) {
  // The record file is opened first, so that a bad name fails before the session.
  std::ofstream record_file;
  if (!options.record_file.empty()) {
    record_file.open(options.record_file, std::ios::binary | std::ios::trunc);
    if (!record_file) {
      *error = "kesh: cannot write the record " + Quoted(options.record_file);
      return 2;
    }
  }
  hosts::SessionRecord record;
  std::unique_ptr<hosts::WindowHost> host;
  try {
    host = std::make_unique<hosts::WindowHost>(record_file.is_open() ? &record : nullptr);
  } catch (const std::runtime_error& failure) {
    *error = std::string("kesh: ") + failure.what();
    return 1;
  }
  const int status = RunProgram(*host, !options.no_vga);
  const std::uint64_t refreshes = host->FinalRefreshes();
  host.reset();  // the window closes before the file is written
  if (record_file.is_open()) {
    record_file << record.Script(refreshes);
    record_file.close();
    if (!record_file) {
      *error = "kesh: cannot write the record " + Quoted(options.record_file);
      return status == 0 ? 1 : status;
    }
  }
  return status;
}

}  // namespace app
