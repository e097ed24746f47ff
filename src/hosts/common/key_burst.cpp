/*
 * Holds make codes in order and hands them out a batch at a time; a key that finds the taps full
 * stays first for the next call.
 */
#include "hosts/common/key_burst.h"

namespace hosts {

void KeyBurst::Add(const std::vector<std::uint8_t>& make_codes) {
  keys_.insert(keys_.end(), make_codes.begin(), make_codes.end());
}

bool KeyBurst::TapSome(const std::function<void(const KeyTap&)>& tap) {
  if (keys_.empty()) return false;
  KeyTaps taps;
  while (!keys_.empty() && taps.Add(keys_.front())) keys_.pop_front();
  for (int i = 0; i < taps.count; ++i) tap(taps.taps[i]);
  return true;
}

}  // namespace hosts
