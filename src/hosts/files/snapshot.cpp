/*
 * Records the emulated machine and the reader as a set of files sharing one label. WriteSnapshot
 * stores the raw text and frame memory first, then the JSON built by SnapshotJson, then the
 * rendered picture, and stops at the first failure, leaving the files already written.
 * PrepareSnapshotFolder is meant to run beforehand, so that an unusable folder is found before the
 * run and not at the first snapshot.
 */
#include "hosts/files/snapshot.h"

#include <filesystem>
#include <memory>

#include "hosts/common/printable.h"
#include "hosts/files/png_file.h"
#include "hosts/files/replace_file.h"
#include "machine/display.h"
#include "machine/host.h"
#include "reader_view/reader_view.h"

namespace hosts {
namespace {

const char* Bool(bool value) {
  return value ? "true" : "false";
}

// Gives one name and number with the separator after it: "TopLine" and 12 become "TopLine": 12
// followed by a comma and a space. The last field of an object must pass true, because JSON allows
// no trailing comma.
std::string Field(const char* name, unsigned long value, bool last = false) {
  return std::string("\"") + name + "\": " + std::to_string(value) + (last ? "" : ", ");
}

std::string MenuJson(const view::MenuSelection& m) {
  std::string items;
  for (int i = 0; i < kesh::CategoryCount; ++i)
    items += (i ? ", " : "") + std::to_string(m.item[i]);
  return "{" + Field("CurrentCategory", m.category) + "\"CurrentItem\": [" + items + "], " +
         Field("SequenceProgress", m.sequence_progress, true) + "}";
}

std::string PagerJson(const view::PagerLines& p) {
  // Outside paging the whole object is null, so a reader of the record cannot take leftover line
  // numbers for real ones.
  if (!p.paging) return "null";
  return "{" + Field("LineCount", p.line_count) + Field("TopLine", p.top_line) +
         Field("BottomLine", p.bottom_line) + Field("TextPos", p.text_pos) +
         Field("CharBudget", p.char_budget, true) + "}";
}

std::string GameJson(const view::GameVariable (&game)[view::GameVariableCount]) {
  std::string json = "{";
  // The comma is left off at the final index, i + 1 being equal to the count there. Names go in
  // unescaped, so they must not contain quotes or backslashes.
  for (int i = 0; i < view::GameVariableCount; ++i)
    json += Field(game[i].name, game[i].value, i + 1 == view::GameVariableCount);
  return json + "}";
}

}  // namespace

// The objects for menu, pager and game come from the helpers above, and the remaining values are
// read straight from the machine. After an exit, "where" says "exited" in place of the screen's
// name, while the other fields are still filled in.
std::string SnapshotJson(bool exited) {
  machine::QueuedKey keys[machine::KeyQueueCapacity];
  const std::size_t n = machine::QueuedKeys(keys, machine::KeyQueueCapacity);
  std::string queue;
  for (std::size_t i = 0; i < n; ++i) queue += (i ? ", " : "") + std::to_string(keys[i].scan_code);
  const view::ReaderView reader = view::Current();
  std::string json = "{\n";
  json += std::string("  \"where\": \"") + (exited ? "exited" : view::ScreenName(reader.screen)) +
          "\",\n";
  json += "  \"mode\": " + std::to_string(machine::VideoMode()) + ",\n";
  json += std::string("  \"cursor_hidden\": ") + Bool(machine::CursorHidden()) + ",\n";
  json += std::string("  \"interrupts\": ") + Bool(machine::InterruptsEnabled()) + ",\n";
  json += std::string("  \"keyboard_masked\": ") + Bool(machine::KeyboardMasked()) + ",\n";
  json += "  \"latch\": " + std::to_string(machine::Latch()) + ",\n";
  json += "  \"queue\": [" + queue + "],\n";
  json += "  \"frames\": " + std::to_string(machine::Refreshes()) + ",\n";
  json += "  \"menu\": " + MenuJson(reader.menu) + ",\n";
  json += "  \"pager\": " + PagerJson(reader.pager) + ",\n";
  json += "  \"game\": " + GameJson(reader.game) + "\n";
  json += "}\n";
  return json;
}

bool MakeDirectories(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  // Only the calls that report through an error code: a name too long, a loop of
  // links or a path past the system's limit is a folder we cannot use, said in a line.
  std::error_code failure, looked;
  // The outcome is judged by what stands at the path afterwards, not by this call's result, so a
  // folder that was already there counts as success.
  fs::create_directories(dir, failure);
  const fs::file_status state = fs::status(dir, looked);
  if (fs::is_directory(state)) return true;
  std::string why;
  // Something other than a folder holds the name, or neither call reported an error and there is
  // still no folder.
  if (fs::exists(state) || (!failure && !looked)) {
    why = "not a folder";
  } else if (std::error_code ignored; fs::is_symlink(fs::symlink_status(dir, ignored)) &&
                                      looked == std::errc::no_such_file_or_directory) {
    // status() follows the link and finds nothing, while symlink_status() sees the link itself.
    // Both answers together identify a dangling link.
    why = "a link to something that does not exist";
  } else {
    // The error from creating comes first, as it is nearer the cause; the one from looking is used
    // only when creating reported none.
    why = "cannot create: " + (failure ? failure : looked).message();
  }
  *error = Printable(dir, PathCharacters) + ": " + why;
  return false;
}

bool PrepareSnapshotFolder(const std::string& dir, std::string* error) {
  // An existing folder may still refuse new files, so one is actually created there. The check is
  // skipped when the folder could not be made.
  return MakeDirectories(dir, error) && CanCreateFilesIn(dir, error);
}

bool WriteSnapshot(const std::string& dir, const std::string& label, bool exited,
                   std::string* error) {
  const std::string base = dir + "/" + label;
  if (!ReplaceFile(base + ".screen", machine::TextScreen, machine::TextScreenBytes, error))
    return false;
  if (!ReplaceFile(base + ".frame", machine::GraphicsFrame, machine::FrameSpaceBytes, error))
    return false;
  const std::string json = SnapshotJson(exited);
  if (!ReplaceFile(base + ".json", json.data(), json.size(), error)) return false;
  auto picture = std::make_unique<machine::Picture>();
  machine::RenderDisplay(*picture);
  return WritePng(base + ".png", *picture, error);
}

}  // namespace hosts
