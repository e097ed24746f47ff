#include "app/interactive.h"

namespace app {

bool WindowAvailable() { return false; }

int RunInWindow(const Options&, std::string* error) {
  *error = "kesh: the window host is not built yet";
  return 1;
}

}  // namespace app
