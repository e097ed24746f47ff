#include "hosts/common/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hosts {
namespace {

bool Fail(std::string* error, const std::string& path, const std::string& reason) {
  if (error) *error = path + ": " + reason;
  return false;
}

// Unique within the folder: hidden, with the process id and a per-process count.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name_start) + "." + path.substr(name_start) + "." +
         std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
}

}  // namespace

bool WritePng(const std::string& path, const machine::Picture& picture, std::string* error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      static_cast<long>(picture.width) * picture.height * 3 >
          static_cast<long>(sizeof picture.rgb)) {
    return Fail(error, path, "picture size out of range");
  }
  const std::string temporary = TemporaryName(path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(error, path, std::strerror(errno));
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    const int saved = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return Fail(error, path, std::strerror(saved));
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  const bool encoded = png_image_write_to_stdio(&image, file, 0, picture.rgb, 0, nullptr) != 0;
  const std::string encode_message = image.message;
  png_image_free(&image);
  const bool flushed = std::fflush(file) == 0;
  const int flush_errno = errno;
  const bool closed = std::fclose(file) == 0;
  const int close_errno = errno;

  if (!encoded || !flushed || !closed) {
    ::unlink(temporary.c_str());
    if (!encoded) return Fail(error, path, "cannot encode: " + encode_message);
    return Fail(error, path, std::strerror(flushed ? close_errno : flush_errno));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    return Fail(error, path, std::strerror(saved));
  }
  return true;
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
  if (image.width > static_cast<png_uint_32>(machine::TextPictureWidth) ||
      image.height > static_cast<png_uint_32>(machine::TextPictureHeight)) {
    png_image_free(&image);
    return Fail(error, path, "larger than 720x400");
  }
  image.format = PNG_FORMAT_RGB;
  std::memset(picture.rgb, 0, sizeof picture.rgb);
  if (!png_image_finish_read(&image, nullptr, picture.rgb, 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return Fail(error, path, message);
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  png_image_free(&image);
  return true;
}

}  // namespace hosts
