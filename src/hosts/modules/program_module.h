// The program's run-time modules: each a file found beside the program (as in the
// build folder) or in the program's own folder of the library folder (installed),
// holding one entry that returns a table of functions with its version first.
#pragma once

#include <string>

namespace hosts {

// The address of `entry` in the module `file`, which is loaded and kept for the
// rest of the run; null with one line in `why` naming the file and the reason.
void* ModuleEntry(const char* file, const char* entry, std::string* why);

// The module's table when it is of this build; null with the reason otherwise.
template <typename Table>
const Table* LoadModule(const char* file, const char* entry, int version, std::string* why) {
  using Entry = const Table* (*)();
  void* found = ModuleEntry(file, entry, why);
  if (found == nullptr) return nullptr;
  const Table* table = reinterpret_cast<Entry>(found)();
  if (table == nullptr || table->version != version) {
    *why = std::string(file) + " is of another build";
    return nullptr;
  }
  return table;
}

}  // namespace hosts
