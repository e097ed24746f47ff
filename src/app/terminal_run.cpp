#include "app/interactive.h"

namespace app {

int RunInTerminal(const Options&, std::string* error) {
  *error = "kesh: the terminal host is not built yet";
  return 1;
}

}  // namespace app
