// The scripted host: no display and no keyboard; every key and every refresh comes
// from the script, and only while the program waits.
#pragma once

#include <string>

#include "hosts/headless/script.h"
#include "machine/host.h"

namespace hosts {

class HeadlessHost : public machine::Host {
 public:
  // `snap_dir` may be empty when the script takes no snapshots.
  HeadlessHost(Script script, std::string snap_dir);

  void AwaitKey() override;
  void AwaitRetrace() override;
  void Shutdown(const machine::ProgramEnd& end) override;

  // Set when the run ended because the script had nothing left for a wait.
  bool ScriptEnded() const { return script_ended_; }
  // The first snapshot that could not be written, if any.
  const std::string& SnapshotError() const { return snapshot_error_; }

  static constexpr int ScriptEndedStatus = 3;

 private:
  void Apply(const ScriptToken& token);
  [[noreturn]] void EndOfScript();
  void Snap(const std::string& label, bool exited);

  Script script_;
  std::uint32_t frames_left_ = 0;  // of the current frames token
  std::string snap_dir_;
  bool script_ended_ = false;
  std::string snapshot_error_;
};

}  // namespace hosts
