// Pictures as PNG files, 8-bit RGB.
#pragma once

#include <string>

#include "machine/display.h"

namespace hosts {

// Writes the way ReplaceFile does, so that nobody ever reads half a picture and a link
// at `path` is replaced, not followed. On failure `error` says which path and why.
bool WritePng(const std::string& path, const machine::Picture& picture, std::string* error);

// Reads any PNG of at most 720x400 pixels, converted to 8-bit RGB.
bool ReadPng(const std::string& path, machine::Picture& picture, std::string* error);

}  // namespace hosts
