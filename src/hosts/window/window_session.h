// One reading session in a window, from the record file to the closed window.
#pragma once

#include "hosts/window/window_module.h"

namespace hosts {

WindowEnd RunWindowSession(const WindowRequest& request);

}  // namespace hosts
