// Which screen the reader is on, for snapshots of a running program.
#pragma once

#include <cstdint>

namespace kesh {

enum class Activity : std::uint8_t { Menu, Pager, Briefing, Game, Reward };

extern Activity ReaderActivity;

}  // namespace kesh
