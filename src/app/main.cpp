// kesh: the reader of KESH Magazine #2.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/headless_run.h"
#include "app/interactive.h"
#include "app/options.h"

namespace {

bool ReadScript(const std::string& file, std::string* text, std::string* error) {
  std::ostringstream out;
  if (file == "-") {
    out << std::cin.rdbuf();
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      *error = "cannot read script '" + file + "'";
      return false;
    }
    out << in.rdbuf();
  }
  *text = out.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "kesh: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(app::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("kesh %s\n", KESH_VERSION);
    return 0;
  }
  if (options.host == app::HostChoice::Headless) {
    app::HeadlessRequest request;
    request.snap_dir = options.snap_dir;
    request.vga_present = !options.no_vga;
    if (options.have_keys) {
      request.script = options.keys;
    } else if (!ReadScript(options.script_file, &request.script, &error)) {
      std::fprintf(stderr, "kesh: %s\n", error.c_str());
      return 2;
    }
    const int status = app::RunHeadless(request, &error);
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    return status;
  }
  const bool window = options.host == app::HostChoice::Window ||
                      (options.host == app::HostChoice::Automatic && app::WindowAvailable());
  if (!window && !options.record_file.empty()) {
    std::fprintf(stderr,
                 "kesh: option --record needs the window host, and no desktop is available\n");
    return 2;
  }
  const int status =
      window ? app::RunInWindow(options, &error) : app::RunInTerminal(options, &error);
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  return status;
}
