// The reward text: carried scrambled in the program, plain only while it is paged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader_state/handover.h"

namespace kesh {

// A TextBuffer whose line count is plain and whose text bytes are scrambled.
extern std::uint8_t RewardBlock[];
extern const std::size_t RewardBlockBytes;
// The block as the program file holds it, for the program's load.
extern const std::uint8_t StoredRewardBlock[];

// Shows the text in the pager and hands over to the shell.
Handover ShowReward();

}  // namespace kesh
