/*
 * Points SDL at a given display by changing this process's environment, and puts DISPLAY back when
 * the object goes.
 */
#include "support/in_process_window.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define KESH_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESH_LEAK_CHECKS 1
#endif
#endif
#if defined(KESH_LEAK_CHECKS)
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

InProcessDisplay::InProcessDisplay(const std::string& name) {
  // The value is copied because setenv may invalidate the pointer getenv returned.
  if (const char* before = std::getenv("DISPLAY")) {
    before_ = before;
    had_ = true;
  }
  ::setenv("DISPLAY", name.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
#if defined(KESH_LEAK_CHECKS)
  __lsan_disable();
#endif
}

InProcessDisplay::~InProcessDisplay() {
#if defined(KESH_LEAK_CHECKS)
  // Each disable needs its matching enable.
  __lsan_enable();
#endif
  if (had_) {
    ::setenv("DISPLAY", before_.c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
}

}  // namespace testing_support
