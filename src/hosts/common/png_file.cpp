/*
 * Writes and reads 8-bit RGB pictures through libpng's simplified interface, each way in two
 * forms: one for the fixed buffer of machine::Picture, with its size checked, and one for a size
 * and buffer of the caller's. Both writers end in the same encoding step, run inside ReplaceFile.
 * The readers open the header first, then settle format and size, then fetch the pixels, and free
 * the libpng image on each way out.
 */
#include "hosts/common/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "hosts/common/printable.h"
#include "hosts/common/replace_file.h"

namespace hosts {
namespace {

// Always returns false, so that a caller can report and leave in one statement. `error` may be
// null.
bool Fail(std::string* error, const std::string& path, const std::string& reason) {
  if (error) *error = Printable(path, PathCharacters) + ": " + reason;
  return false;
}

}  // namespace

bool WritePng(const std::string& path, const machine::Picture& picture, std::string* error) {
  // The other overload gets a bare pointer and cannot tell how long the array is, so the size is
  // held to picture.rgb here. A 720x400 picture needs 864,000 bytes.
  if (picture.width <= 0 || picture.height <= 0 ||
      static_cast<long>(picture.width) * picture.height * 3 >
          static_cast<long>(sizeof picture.rgb)) {
    return Fail(error, path, "picture size out of range");
  }
  return WritePng(path, picture.width, picture.height, picture.rgb, error);
}

// `rgb` must hold width * height * 3 bytes, rows from the top with no gap between them.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              std::string* error, bool quickly) {
  if (width <= 0 || height <= 0) return Fail(error, path, "picture size out of range");
  return ReplaceFile(
      path,
      [&](std::FILE* file, std::string* why) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = PNG_FORMAT_RGB;
        // The fast flag has libpng spend less effort on compression, at the price of a larger
        // file.
        if (quickly) image.flags = PNG_IMAGE_FLAG_FAST;
        const bool encoded = png_image_write_to_stdio(&image, file, 0, rgb, 0, nullptr) != 0;
        if (!encoded) *why = std::string("cannot encode: ") + image.message;
        png_image_free(&image);
        return encoded;
      },
      error);
}

bool ReadPng(const std::string& path, machine::Picture& picture, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    const std::string message = image.message;
    png_image_free(&image);
    return Fail(error, path, message);
  }
  // Checked while only the header has been read, so a picture too large is refused before
  // `picture` is touched.
  if (image.width > static_cast<png_uint_32>(machine::TextPictureWidth) ||
      image.height > static_cast<png_uint_32>(machine::TextPictureHeight)) {
    png_image_free(&image);
    return Fail(error, path, "larger than 720x400");
  }
  image.format = PNG_FORMAT_RGB;
  // A smaller picture fills only the front of the array, its rows packed at its own width: 320x200
  // takes 192,000 bytes. Clearing first keeps an earlier picture's pixels out of the rest.
  std::memset(picture.rgb, 0, sizeof picture.rgb);
  if (!png_image_finish_read(&image, nullptr, picture.rgb, 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return Fail(error, path, message);
  }
  // The size is set only once the pixels have been read in full.
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  png_image_free(&image);
  return true;
}

bool ReadPng(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgb,
             std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    const std::string message = image.message;
    png_image_free(&image);
    return Fail(error, path, message);
  }
  image.format = PNG_FORMAT_RGB;
  // This must follow the choice of format, since PNG_IMAGE_SIZE counts the channels by it: three
  // bytes a pixel for RGB. The vector grows to fit, so the 720x400 limit does not apply here.
  rgb->assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return Fail(error, path, message);
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  png_image_free(&image);
  return true;
}

}  // namespace hosts
