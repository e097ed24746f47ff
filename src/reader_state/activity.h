// Which screen the reader is on: the reader sets it as it moves, and hosts see it
// through their view of the reader.
#pragma once

#include <cstdint>

namespace kesh {

enum class Activity : std::uint8_t { Menu, Pager, Briefing, Game, Reward };

extern Activity ReaderActivity;

}  // namespace kesh
