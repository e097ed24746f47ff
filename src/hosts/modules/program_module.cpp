/*
 * Finds a module file, loads it and looks up its entry, trying the program's own folder before the
 * installed one. The library is never closed, so the returned address stays valid.
 */
#include "hosts/modules/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

namespace hosts {
namespace {

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  // readlink() writes no terminating zero, so the length comes from its result.
  const std::string self(path, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
}

}  // namespace

void* ModuleEntry(const char* file, const char* entry, std::string* why) {
  const std::string folder = ProgramFolder();
  // The reason is set in advance for a file found in neither place; a failed load replaces it with
  // the loader's message.
  const std::string installed = folder + "/" + KESH_MODULES_FROM_PROGRAM;
  *why = std::string(file) + " is neither beside the program nor in " + installed;
  void* library = nullptr;
  for (const std::string& place : {folder, installed}) {
    const std::string path = place + "/" + file;
    if (::access(path.c_str(), F_OK) != 0) continue;
    library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) break;
    *why = ::dlerror();
  }
  if (library == nullptr) return nullptr;
  void* found = ::dlsym(library, entry);
  if (found == nullptr) *why = std::string(file) + " is of another build";
  return found;
}

}  // namespace hosts
