// The version that `kesh --version` prints: the project's version, with the git
// description of the checkout it was built from, when it was.
#pragma once

namespace app {

const char* VersionText();

}  // namespace app
