// Headless scripts of whole games.
#pragma once

namespace testing_support {

// From the menu: the access sequence and Space at the briefing.
constexpr const char* StartGame = "v i r u s space";

// Played from the game's first frame: down to row 144, right to column 253, a
// moment's wait, then Space held. The enemy is destroyed by frame 249 and the
// player's ship is still whole 250 frames later. Ends with Space held.
constexpr const char* WinningPlay =
    "down:down frames:44 up:down down:right frames:153 up:right down:kp5 frames:12 up:kp5 "
    "down:space frames:290 up:space";

// Leaves the game: Esc held for one frame, then let go.
constexpr const char* LeaveGame = "down:esc frames:1 up:esc";

}  // namespace testing_support
