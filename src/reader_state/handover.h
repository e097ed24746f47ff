// The places that control is handed to without a call: the menu shell's start, the
// game and the reward view. Each of them returns the next one to the reader's single
// dispatch loop instead of calling it, so trips through them never nest.
#pragma once

#include <cstdint>

namespace kesh {

enum class Handover : std::uint8_t { StartShell, RunGame, ShowReward };

}  // namespace kesh
