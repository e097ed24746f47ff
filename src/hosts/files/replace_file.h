// Files written safely into a folder others may share: the content goes into a new
// file under a hidden temporary name beside the target, created exclusively and never
// through a link, and that file is renamed over the target. Whatever stood at the
// name before (a file, or a link, which is replaced itself and its target never
// touched) is there whole until the new file is complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace hosts {

// Writes the whole content into `file`; false with `why` set when it could not.
using ContentWriter = std::function<bool(std::FILE* file, std::string* why)>;

// On failure nothing is left behind and `error` says which path and why.
bool ReplaceFile(const std::string& path, const ContentWriter& write, std::string* error);
bool ReplaceFile(const std::string& path, const void* bytes, std::size_t size, std::string* error);

// Whether a new file can be made in `folder`, tried with a temporary file that is
// removed again; `error` names the folder and the reason when not.
bool CanCreateFilesIn(const std::string& folder, std::string* error);

}  // namespace hosts
