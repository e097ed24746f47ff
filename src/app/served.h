// What a served reader's process gives up before it reads anything: it may write no
// file, leave no core, gain no privilege, and take no terminal description or
// library from the environment of someone else's session.
#pragma once

#include <string>

namespace app {

// False, with a one-line reason, when the process cannot be made so.
bool LockDownServed(std::string* error);

}  // namespace app
