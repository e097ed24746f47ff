// What a host draws over the machine's text screen for the reader, in its own copy
// and never in the machine's memory: the match found last in reverse video, and,
// where the host has no hint line to spare, its prompt or message over the bottom
// row, which comes back as it was once they are gone.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/common/finder.h"
#include "machine/machine.h"

namespace hosts {

// `out` (4000 bytes) gets `screen` with the cells of `highlight` in reverse video
// (foreground and background swapped) and, when `bottom` is not empty, that UTF-8
// text over row 24. Whether anything differs from `screen`.
bool OverlayScreen(const std::uint8_t* screen, const std::vector<CellSpan>& highlight,
                   std::string_view bottom, std::uint8_t* out);

// The finder's prompt while it is open, else its message: what goes over the bottom
// row where a host has no hint line.
std::string FinderLine(const Finder& finder);

// The line a host shows where its hint goes: the finder's prompt while it is open,
// else its message, else its offer to go on reading, else `hint`.
std::string AidedHint(const Finder& finder, const view::ReaderView& reader, std::string_view hint);

}  // namespace hosts
