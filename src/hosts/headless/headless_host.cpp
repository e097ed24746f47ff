/*
 * Drives the program from a script in place of a keyboard and display. Each wait takes tokens
 * until it is satisfied: AwaitKey until a key is queued, AwaitRetrace until one refresh has
 * passed. Both share the script position and frames_left_, and a wait that finds no token left
 * ends the run by throwing ProgramEnd.
 */
#include "hosts/headless/headless_host.h"

#include "hosts/files/snapshot.h"

namespace hosts {

HeadlessHost::HeadlessHost(Script script, std::string snap_dir)
    : script_(std::move(script)), snap_dir_(std::move(snap_dir)) {}

void HeadlessHost::EndOfScript() {
  script_ended_ = true;
  throw machine::ProgramEnd{ScriptEndedStatus, false};
}

void HeadlessHost::Snap(const std::string& label, bool exited) {
  if (snap_dir_.empty()) return;
  std::string error;
  // A failed snapshot does not stop the run; the first error is kept for SnapshotError().
  if (!WriteSnapshot(snap_dir_, label, exited, &error) && snapshot_error_.empty())
    snapshot_error_ = error;
}

void HeadlessHost::Apply(const ScriptToken& token) {
  switch (token.kind) {
    case ScriptToken::Kind::Tap:
      machine::KeyPress(token.make_code, token.character);
      machine::KeyRelease(token.make_code);
      break;
    case ScriptToken::Kind::Press:
      machine::KeyPress(token.make_code, token.character);
      break;
    case ScriptToken::Kind::Release:
      machine::KeyRelease(token.make_code);
      break;
    case ScriptToken::Kind::Snap:
      Snap(token.label, false);
      break;
    case ScriptToken::Kind::Frames:
      break;
  }
}

void HeadlessHost::AwaitKey() {
  // Tokens run until a key enters the queue; refreshes met here simply pass.
  while (!machine::KeyAvailable()) {
    const ScriptToken* token = script_.Peek();
    if (token == nullptr) EndOfScript();
    if (token->kind == ScriptToken::Kind::Frames) {
      // AwaitRetrace may have used part of this token: after two of "frames:5", the remaining
      // three pass here.
      const std::uint32_t n = frames_left_ != 0 ? frames_left_ : token->frames;
      for (std::uint32_t i = 0; i < n; ++i) machine::RefreshPassed();
      frames_left_ = 0;
      script_.Advance();
      continue;
    }
    // The token lives inside the script and Advance() overwrites it, so it must be applied first.
    Apply(*token);
    script_.Advance();
  }
}

void HeadlessHost::AwaitRetrace() {
  for (;;) {
    const ScriptToken* token = script_.Peek();
    if (token == nullptr) EndOfScript();
    if (token->kind == ScriptToken::Kind::Frames) {
      if (frames_left_ == 0) frames_left_ = token->frames;
      // Parsed counts are at least 1, so this cannot wrap below zero. "frames:3" serves three
      // calls, and the third moves the script on.
      if (--frames_left_ == 0) script_.Advance();
      machine::RefreshPassed();
      return;
    }
    Apply(*token);
    script_.Advance();
  }
}

void HeadlessHost::Shutdown(const machine::ProgramEnd& end) {
  Snap(std::string(FinalLabel), end.by_program);
}

}  // namespace hosts
