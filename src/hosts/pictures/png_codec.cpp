/*
 * Turns packed 8-bit RGB rows into a PNG on an open stdio stream, and a PNG found by path back
 * into such rows. Both directions keep libpng's state in a local Image, whose destructor frees it
 * on each return. Reading goes in two steps, header then pixels, so the size limits apply before
 * the pixel buffer is allocated.
 */
#include "hosts/pictures/png_codec.h"

#include <png.h>

#include <cstring>

namespace hosts {
namespace {

// libpng's simplified interface, freed however the work ends.
class Image {
 public:
  Image() {
    // Zeroed so that png_image_free finds nothing to free if no read or write got started.
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~Image() { png_image_free(&image_); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  png_image* operator->() { return &image_; }
  png_image* get() { return &image_; }

 private:
  png_image image_;
};

}  // namespace

bool EncodePng(std::FILE* file, int width, int height, const std::uint8_t* rgb, bool quickly,
               std::string* why) {
  Image image;
  image->width = static_cast<png_uint_32>(width);
  image->height = static_cast<png_uint_32>(height);
  image->format = PNG_FORMAT_RGB;
  if (quickly) image->flags = PNG_IMAGE_FLAG_FAST;
  if (png_image_write_to_stdio(image.get(), file, 0, rgb, 0, nullptr) != 0) return true;
  *why = std::string("cannot encode: ") + image->message;
  return false;
}

bool DecodePng(const char* path, int largest_width, int largest_height, int* width, int* height,
               std::vector<std::uint8_t>* rgb, std::string* why) {
  Image image;
  if (!png_image_begin_read_from_file(image.get(), path)) {
    *why = image->message;
    return false;
  }
  if ((largest_width > 0 && image->width > static_cast<png_uint_32>(largest_width)) ||
      (largest_height > 0 && image->height > static_cast<png_uint_32>(largest_height))) {
    *why = "larger than " + std::to_string(largest_width) + "x" + std::to_string(largest_height);
    return false;
  }
  image->format = PNG_FORMAT_RGB;
  // With no background passed below, libpng blends transparent pixels onto what the buffer holds,
  // so these zeros make them black. A 2x3 picture takes 18 bytes.
  rgb->assign(PNG_IMAGE_SIZE(*image.get()), 0);
  if (!png_image_finish_read(image.get(), nullptr, rgb->data(), 0, nullptr)) {
    *why = image->message;
    return false;
  }
  *width = static_cast<int>(image->width);
  *height = static_cast<int>(image->height);
  return true;
}

}  // namespace hosts
