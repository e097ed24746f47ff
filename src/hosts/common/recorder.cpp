/*
 * Appends the settled part of the record at each flush and the rest at the end; finishing with no
 * file open counts as success.
 */
#include "hosts/common/recorder.h"

namespace hosts {

void Recorder::Flush(std::uint64_t wait, std::uint64_t refreshes, Clock::time_point now) {
  file_.Append(record_.TakeSettled(wait, refreshes));
  flushed_at_ = now;
}

bool Recorder::Finish(std::uint64_t final_refreshes, std::string* error) {
  if (!file_.IsOpen()) return true;
  return file_.Finish(record_.TakeRest(final_refreshes), error);
}

}  // namespace hosts
