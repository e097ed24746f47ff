/*
 * Returns a pointer to one constant table of version and entry points, the same at each call.
 */
#include "hosts/window/window_module.h"

#include "hosts/window/window_host.h"
#include "hosts/window/window_session.h"

extern "C" const hosts::WindowModule* KeshWindowModule() {
  static const hosts::WindowModule module{hosts::WindowModuleVersion, hosts::DisplayAvailable,
                                          hosts::RunWindowSession};
  return &module;
}
