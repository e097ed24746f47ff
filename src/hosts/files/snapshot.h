// Snapshots of the running program: text memory, frame space, a JSON record of the
// machine and the reader, and the picture the display shows.
#pragma once

#include <string>

namespace hosts {

// The JSON record alone. `exited` marks a snapshot taken after the program's exit.
std::string SnapshotJson(bool exited);

// Writes LABEL.screen, LABEL.frame, LABEL.json and LABEL.png into `dir`, each under a
// temporary name first (ReplaceFile), so a link planted at one of the names is
// replaced and its target left alone.
bool WriteSnapshot(const std::string& dir, const std::string& label, bool exited,
                   std::string* error);

// Creates `dir` and its parents when missing.
bool MakeDirectories(const std::string& dir, std::string* error);

// Readies the folder for snapshots before a run: creates it when missing and tries
// writing a file in it. A folder that can be neither is refused the same way.
bool PrepareSnapshotFolder(const std::string& dir, std::string* error);

}  // namespace hosts
