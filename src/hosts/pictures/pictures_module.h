// PNG files and zlib packing as a module that the program loads at the first picture
// it writes, so that libpng and zlib are loaded then and never otherwise (a terminal
// session without pictures never needs them). The module is whole by itself: it
// takes nothing from the program, and it shows the program nothing but its entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hosts {

// Bumped whenever what follows changes, so that a module from another build is
// refused rather than trusted.
constexpr int PicturesModuleVersion = 1;

// The module's file, found where the window module is.
constexpr const char* PicturesModuleFile = "kesh-pictures.so";
constexpr const char* PicturesModuleEntry = "KeshPicturesModule";

struct PicturesModule {
  int version;
  // Writes `height` rows of `width` * 3 bytes (red, green, blue) into `file` as a
  // PNG; `quickly` trades some of the size for time. False with `why` when it cannot.
  bool (*write_png)(std::FILE* file, int width, int height, const std::uint8_t* rgb, bool quickly,
                    std::string* why);
  // Reads the PNG at `path` as 8-bit RGB rows, refusing one wider or taller than the
  // largest size given (0: any). False with `why` when it cannot.
  bool (*read_png)(const char* path, int largest_width, int largest_height, int* width, int* height,
                   std::vector<std::uint8_t>* rgb, std::string* why);
  // The bytes as one zlib stream, packed for speed; false when zlib fails.
  bool (*zlib_pack)(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>* packed);
};

// The module for this process: linked into it (the tests and tools), or loaded at
// the first call and kept (the program). Null with the reason in `why` (one line,
// naming the file) when it cannot be loaded; `why` may be null.
const PicturesModule* Pictures(std::string* why);

}  // namespace hosts

// What the module exports: its table, by the name PicturesModuleEntry.
extern "C" const hosts::PicturesModule* KeshPicturesModule();
