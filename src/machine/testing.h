// Fault injection for tests of the machine's callers.
#pragma once

namespace machine {

// The next ReadFile on an open handle fails, as a read error on a damaged disk would.
void FailNextReadForTesting();

}  // namespace machine
