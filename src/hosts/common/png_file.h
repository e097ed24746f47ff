// Pictures as PNG files, 8-bit RGB.
#pragma once

#include <string>

#include "machine/display.h"

namespace hosts {

// Writes under a temporary name in the same folder and renames it into place, so
// that nobody ever reads half a picture. On failure `error` says which path and why.
bool WritePng(const std::string& path, const machine::Picture& picture, std::string* error);

// Reads any PNG of at most 720x400 pixels, converted to 8-bit RGB.
bool ReadPng(const std::string& path, machine::Picture& picture, std::string* error);

}  // namespace hosts
