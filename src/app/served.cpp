#include "app/served.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace app {

bool LockDownServed(std::string* error) {
  // No regular file can grow, so none can be written, whatever path a fault took.
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_FSIZE, &none) != 0 || ::setrlimit(RLIMIT_CORE, &none) != 0 ||
      ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    *error = std::string("kesh: cannot close the served reader in: ") + std::strerror(errno);
    return false;
  }
  // The terminal is described from the system's own descriptions alone.
  for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "TERMCAP", "TERMPATH"}) ::unsetenv(name);
  return true;
}

}  // namespace app
