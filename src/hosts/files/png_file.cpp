/*
 * Reads and writes RGB pictures as PNG files through the pictures module, which is fetched anew by
 * each call that needs it. The overloads for machine::Picture fit its fixed buffer around the same
 * paths that serve pictures of any size. Writing hands the encoder to ReplaceFile as a callback,
 * and failures found here are worded by Fail.
 */
#include "hosts/files/png_file.h"

#include <cstring>

#include "hosts/common/printable.h"
#include "hosts/files/replace_file.h"
#include "hosts/pictures/pictures_module.h"

namespace hosts {
namespace {

// Returns false so that a caller can report and return in one statement; a null `error` is
// accepted.
bool Fail(std::string* error, const std::string& path, const std::string& reason) {
  if (error) *error = Printable(path, PathCharacters) + ": " + reason;
  return false;
}

bool ReadRgb(const std::string& path, int largest_width, int largest_height, int* width,
             int* height, std::vector<std::uint8_t>* rgb, std::string* error) {
  std::string why;
  const PicturesModule* pictures = Pictures(&why);
  // `why` serves both steps: it holds the loading failure if there is no module, otherwise the
  // reader's own reason.
  if (pictures == nullptr ||
      !pictures->read_png(path.c_str(), largest_width, largest_height, width, height, rgb, &why))
    return Fail(error, path, why);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const machine::Picture& picture, std::string* error) {
  // The pixels must fit the fixed buffer: 720x400 needs 720 * 400 * 3 = 864000 bytes. Widening
  // before multiplying keeps the product out of int.
  if (picture.width <= 0 || picture.height <= 0 ||
      static_cast<long>(picture.width) * picture.height * 3 >
          static_cast<long>(sizeof picture.rgb)) {
    return Fail(error, path, "picture size out of range");
  }
  return WritePng(path, picture.width, picture.height, picture.rgb, error);
}

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              std::string* error, bool quickly) {
  if (width <= 0 || height <= 0) return Fail(error, path, "picture size out of range");
  std::string why;
  // The module is fetched before ReplaceFile is called, so a failed load leaves `path` untouched.
  const PicturesModule* pictures = Pictures(&why);
  if (pictures == nullptr) return Fail(error, path, why);
  return ReplaceFile(
      path,
      [&](std::FILE* file, std::string* reason) {
        return pictures->write_png(file, width, height, rgb, quickly, reason);
      },
      error);
}

bool ReadPng(const std::string& path, machine::Picture& picture, std::string* error) {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  if (!ReadRgb(path, machine::TextPictureWidth, machine::TextPictureHeight, &width, &height, &rgb,
               error)) {
    return false;
  }
  // Clears pixels left from an earlier, larger picture. The copy that follows relies on the size
  // limits passed to ReadRgb to keep `rgb` within the buffer.
  std::memset(picture.rgb, 0, sizeof picture.rgb);
  std::memcpy(picture.rgb, rgb.data(), rgb.size());
  picture.width = width;
  picture.height = height;
  return true;
}

bool ReadPng(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgb,
             std::string* error) {
  // Zero for both limits means no limit.
  return ReadRgb(path, 0, 0, width, height, rgb, error);
}

}  // namespace hosts
