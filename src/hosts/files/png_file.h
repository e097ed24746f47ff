// Pictures as PNG files, 8-bit RGB, coded by the pictures module, which the program
// loads at the first picture: a module that cannot be loaded fails that picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/display.h"

namespace hosts {

// Writes the way ReplaceFile does, so that nobody ever reads half a picture and a link
// at `path` is replaced, not followed. On failure `error` says which path and why.
bool WritePng(const std::string& path, const machine::Picture& picture, std::string* error);
// The same for a picture of any size: rows of `width` * 3 bytes. `quickly` trades
// some of the file's size for time, for a program that waits on it.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              std::string* error, bool quickly = false);

// Reads any PNG of at most 720x400 pixels, converted to 8-bit RGB.
bool ReadPng(const std::string& path, machine::Picture& picture, std::string* error);
// Any PNG, of any size.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgb,
             std::string* error);

}  // namespace hosts
