// The display's vertical retrace: the host says when a refresh has passed.
#include "machine/state.h"

namespace machine {
namespace detail {
std::uint64_t RefreshCount = 0;
}

void RefreshPassed() {
  ++detail::RefreshCount;
}

void WaitRetrace() {
  const std::uint64_t before = detail::RefreshCount;
  while (detail::RefreshCount == before) detail::RequireHost().AwaitRetrace();
}

std::uint64_t Refreshes() {
  return detail::RefreshCount;
}

}  // namespace machine
