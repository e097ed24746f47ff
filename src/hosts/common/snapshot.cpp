/*
 * Captures the state of the reader and the machine at one moment as four files that share a base
 * name: the raw text screen, the raw graphics frame, a JSON description and a rendered PNG.
 * WriteSnapshot drives the work and SnapshotJson builds the description by joining strings, with
 * small helpers that each return one value or object read from the program's global records. The
 * folder must exist before WriteSnapshot runs, since it creates none itself; MakeDirectories is
 * there for that.
 */
#include "hosts/common/snapshot.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "game/game_state.h"
#include "hosts/common/png_file.h"
#include "machine/display.h"
#include "machine/host.h"
#include "shell/activity.h"
#include "shell/menu_state.h"
#include "viewer/pager.h"

namespace hosts {
namespace {

// `exited` is tested first because ReaderActivity has no value for a program that has ended.
const char* Where(bool exited) {
  if (exited) return "exited";
  switch (kesh::ReaderActivity) {
    case kesh::Activity::Menu:
      return "menu";
    case kesh::Activity::Pager:
      return "pager";
    case kesh::Activity::Briefing:
      return "briefing";
    case kesh::Activity::Game:
      return "game";
    case kesh::Activity::Reward:
      return "reward";
  }
  // Reached only if ReaderActivity holds none of the values listed above.
  return "menu";
}

const char* Bool(bool value) {
  return value ? "true" : "false";
}

// One JSON member with its separator: Field("TopLine", 3) gives `"TopLine": 3, ` and `last` drops
// the comma and space, so the final member of an object must pass it. The name goes in unescaped
// and must need no escaping.
std::string Field(const char* name, unsigned long value, bool last = false) {
  return std::string("\"") + name + "\": " + std::to_string(value) + (last ? "" : ", ");
}

std::string MenuJson() {
  const kesh::MenuStateRecord& m = kesh::MenuState;
  std::string items;
  // The separator goes before each item but the first, so the array has no trailing comma.
  for (int i = 0; i < 5; ++i) items += (i ? ", " : "") + std::to_string(m.CurrentItem[i]);
  return "{" + Field("CurrentCategory", m.CurrentCategory) + "\"CurrentItem\": [" + items + "], " +
         Field("SequenceProgress", m.SequenceProgress, true) + "}";
}

// Gives a bare null when no text is paged, so the "pager" key stays in the description on each
// screen.
std::string PagerJson() {
  // The reader pages a text only on these two screens.
  if (kesh::ReaderActivity != kesh::Activity::Pager &&
      kesh::ReaderActivity != kesh::Activity::Reward) {
    return "null";
  }
  const kesh::PagerVariables& p = kesh::Pager;
  return "{" + Field("LineCount", p.LineCount) + Field("TopLine", p.TopLine) +
         Field("BottomLine", p.BottomLine) + Field("TextPos", p.TextPos) +
         Field("CharBudget", p.CharBudget, true) + "}";
}

// Unlike the pager's object this is written whatever the activity, so outside the game it shows
// what the record holds at that time.
std::string GameJson() {
  const kesh::GameStateRecord& g = kesh::GameState;
  return "{" + Field("EnemyDestroyed", g.EnemyDestroyed) + Field("EnemyHit", g.EnemyHit) +
         Field("PlayerMissileLive", g.PlayerMissileLive) +
         Field("PlayerMissileRow", g.PlayerMissileRow) +
         Field("PlayerMissileCol", g.PlayerMissileCol) +
         Field("PlayerDestroyed", g.PlayerDestroyed) +
         Field("EnemyMissileLive", g.EnemyMissileLive) +
         Field("EnemyMissileRow", g.EnemyMissileRow) + Field("EnemyMissileCol", g.EnemyMissileCol) +
         Field("PlayerRow", g.PlayerRow) + Field("PlayerCol", g.PlayerCol) +
         Field("MoveUp", g.MoveUp) + Field("MoveDown", g.MoveDown) +
         Field("MoveRight", g.MoveRight) + Field("MoveLeft", g.MoveLeft) +
         Field("EnemyGoingDown", g.EnemyGoingDown) + Field("EnemyRow", g.EnemyRow) +
         Field("EnemyCol", g.EnemyCol, true) + "}";
}

bool WriteBytes(const std::string& path, const void* bytes, std::size_t n, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  // Closing flushes what is still buffered, so the one test after it catches a failed open, write
  // or flush alike; the stream's failure state persists across the calls.
  out.close();
  if (!out) {
    *error = path + ": cannot write";
    return false;
  }
  return true;
}

}  // namespace

std::string SnapshotJson(bool exited) {
  machine::QueuedKey keys[machine::KeyQueueCapacity];
  // The array holds a full queue, and `n` is how many of its entries were filled; only their scan
  // codes are written.
  const std::size_t n = machine::QueuedKeys(keys, machine::KeyQueueCapacity);
  std::string queue;
  for (std::size_t i = 0; i < n; ++i) queue += (i ? ", " : "") + std::to_string(keys[i].scan_code);
  std::string json = "{\n";
  json += std::string("  \"where\": \"") + Where(exited) + "\",\n";
  json += "  \"mode\": " + std::to_string(machine::VideoMode()) + ",\n";
  json += std::string("  \"cursor_hidden\": ") + Bool(machine::CursorHidden()) + ",\n";
  json += std::string("  \"interrupts\": ") + Bool(machine::InterruptsEnabled()) + ",\n";
  json += std::string("  \"keyboard_masked\": ") + Bool(machine::KeyboardMasked()) + ",\n";
  json += "  \"latch\": " + std::to_string(machine::Latch()) + ",\n";
  json += "  \"queue\": [" + queue + "],\n";
  json += "  \"frames\": " + std::to_string(machine::Refreshes()) + ",\n";
  json += "  \"menu\": " + MenuJson() + ",\n";
  json += "  \"pager\": " + PagerJson() + ",\n";
  json += "  \"game\": " + GameJson() + "\n";
  json += "}\n";
  return json;
}

// Success is judged by whether a folder is there afterwards, not by the error code, so one that
// already exists is fine. If something else has the name, the reason is "not a folder" rather than
// the system's message.
bool MakeDirectories(const std::string& dir, std::string* error) {
  std::error_code failure;
  std::filesystem::create_directories(dir, failure);
  if (!std::filesystem::is_directory(dir)) {
    const bool in_the_way = std::filesystem::exists(dir);
    *error = dir + ": " + (in_the_way || !failure ? "not a folder" : failure.message());
    return false;
  }
  return true;
}

// Stops at the first file that fails, leaving those already written in place. `exited` affects
// only the "where" value of the JSON.
bool WriteSnapshot(const std::string& dir, const std::string& label, bool exited,
                   std::string* error) {
  const std::string base = dir + "/" + label;
  if (!WriteBytes(base + ".screen", machine::TextScreen, machine::TextScreenBytes, error))
    return false;
  if (!WriteBytes(base + ".frame", machine::GraphicsFrame, machine::FrameSpaceBytes, error))
    return false;
  const std::string json = SnapshotJson(exited);
  if (!WriteBytes(base + ".json", json.data(), json.size(), error)) return false;
  // A Picture carries its pixel buffer inside itself, so it is kept on the heap rather than the
  // stack.
  auto picture = std::make_unique<machine::Picture>();
  machine::RenderDisplay(*picture);
  return WritePng(base + ".png", *picture, error);
}

}  // namespace hosts
