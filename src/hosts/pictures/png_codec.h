// PNG files, 8-bit RGB, through libpng's simplified interface.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hosts {

// Rows of `width` * 3 bytes into `file`; `quickly` trades some of the size for time.
bool EncodePng(std::FILE* file, int width, int height, const std::uint8_t* rgb, bool quickly,
               std::string* why);

// The PNG at `path` as rows of RGB; one wider or taller than the largest size given
// (0: any) is refused before it is decoded.
bool DecodePng(const char* path, int largest_width, int largest_height, int* width, int* height,
               std::vector<std::uint8_t>* rgb, std::string* why);

}  // namespace hosts
