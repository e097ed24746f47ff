#include "game/reward.h"

#include <cstring>

#include "data/menu_shape.h"
#include "data/screens.h"
#include "game/scramble_key.h"
#include "machine/machine.h"
#include "reader_state/activity.h"
#include "viewer/pager.h"
#include "viewer/text_buffer.h"

namespace kesh {
namespace {

// One pass of XOR in place: it descrambles the stored text and scrambles it again.
void Scramble() {
  for (std::size_t i = TextStart; i < RewardBlockBytes; ++i) RewardBlock[i] ^= ScrambleKey;
}

}  // namespace

Handover ShowReward() {
  machine::SetVideoMode(machine::TextMode);
  machine::SetCursorShape(machine::HiddenCursorStart, machine::HiddenCursorEnd);
  std::memcpy(machine::TextScreen, MenuImage, RowBytes);  // the frame's top edge
  ReaderActivity = Activity::Reward;
  Scramble();
  ViewText(RewardBlock, RewardBlockBytes);
  Scramble();
  return Handover::StartShell;
}

}  // namespace kesh
