// Pictures written as PNG files and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "hosts/files/png_file.h"
#include "machine/display.h"
#include "machine/host.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;
using machine::Picture;

// Zeroes the whole buffer before filling width * height * 3 bytes, so the part past the image has
// known contents; ExpectSamePicture compares that part too.
std::unique_ptr<Picture> Patterned(int width, int height) {
  auto picture = std::make_unique<Picture>();
  std::memset(picture->rgb, 0, sizeof picture->rgb);
  picture->width = width;
  picture->height = height;
  // The i / 7 term keeps rows from repeating every 256 bytes, as i * 131 alone would: byte 0 is 0,
  // byte 256 is 36. Byte 7 is 917 + 1 = 918, stored as 150.
  for (int i = 0; i < width * height * 3; ++i)
    picture->rgb[i] = static_cast<std::uint8_t>(i * 131 + i / 7);
  return picture;
}

// A size mismatch ends only this helper, not the calling test, which goes on to its next
// statement.
void ExpectSamePicture(const Picture& expected, const Picture& actual) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  // Compares the full buffer, not just the visible pixels, so a picture read back must also hold
  // the same bytes past its last row.
  EXPECT_EQ(std::memcmp(actual.rgb, expected.rgb, sizeof expected.rgb), 0);
}

TEST(PngFile, PicturesOfEverySizeSurviveARoundTrip) {
  testing_support::TempDir dir;
  struct Case {
    int width, height;
  } cases[] = {{1, 1}, {7, 5}, {320, 200}, {720, 400}};
  for (const Case& c : cases) {
    const auto written = Patterned(c.width, c.height);
    // The name is the same for each case, so from the second one on the write also replaces an
    // earlier picture of another size.
    const std::string path = dir.path() + "/picture.png";
    std::string error;
    ASSERT_TRUE(hosts::WritePng(path, *written, &error)) << error;
    auto read = std::make_unique<Picture>();
    ASSERT_TRUE(hosts::ReadPng(path, *read, &error)) << error;
    ExpectSamePicture(*written, *read);
  }
}

TEST(PngFile, RenderedDisplaySurvivesARoundTrip) {
  machine::PowerOn();
  // 80 x 25 cells of two bytes, character then attribute. Cell 1 (i = 2) gets character 1 and
  // attribute 14; the characters wrap after 255, so every code is drawn.
  for (int i = 0; i < 4000; i += 2) {
    machine::TextScreen[i] = static_cast<std::uint8_t>(i / 2);
    machine::TextScreen[i + 1] = static_cast<std::uint8_t>(i * 7);
  }
  auto shown = std::make_unique<Picture>();
  machine::RenderDisplay(*shown);
  testing_support::TempDir dir;
  std::string error;
  ASSERT_TRUE(hosts::WritePng(dir.path() + "/screen.png", *shown, &error)) << error;
  auto read = std::make_unique<Picture>();
  ASSERT_TRUE(hosts::ReadPng(dir.path() + "/screen.png", *read, &error)) << error;
  ExpectSamePicture(*shown, *read);
}

// Given an older picture under the name, when a new one is written, then the
// folder holds just the new picture: no temporary file is left beside it.
TEST(PngFile, WritingReplacesTheFileAndLeavesNothingElse) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/snap.png";
  std::string error;
  ASSERT_TRUE(hosts::WritePng(path, *Patterned(10, 10), &error)) << error;
  const auto newer = Patterned(3, 4);
  // Patterned starts every picture with byte 0, so the flip to 0xFF makes the newer one differ
  // from the older in its first pixel as well as its size.
  newer->rgb[0] ^= 0xFF;
  ASSERT_TRUE(hosts::WritePng(path, *newer, &error)) << error;
  auto read = std::make_unique<Picture>();
  ASSERT_TRUE(hosts::ReadPng(path, *read, &error)) << error;
  ExpectSamePicture(*newer, *read);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "snap.png");
  }
  // The name check in the loop passes trivially on an empty folder; the count rules that out.
  EXPECT_EQ(entries, 1);
}

TEST(PngFile, FailuresNameThePath) {
  testing_support::TempDir dir;
  const std::string missing_folder = dir.path() + "/no-such-folder/picture.png";
  std::string error;
  EXPECT_FALSE(hosts::WritePng(missing_folder, *Patterned(2, 2), &error));
  EXPECT_NE(error.find(missing_folder), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir.path() + "/no-such-folder"));

  // The next check looks for the same path, which the message left from the failed write would
  // already satisfy.
  error.clear();
  auto read = std::make_unique<Picture>();
  EXPECT_FALSE(hosts::ReadPng(missing_folder, *read, &error));
  EXPECT_NE(error.find(missing_folder), std::string::npos) << error;

  // The file exists and has the right extension, so here the read has to fail on the contents.
  const std::string not_png = dir.Write("notes.png", "plain text, not a picture");
  error.clear();
  EXPECT_FALSE(hosts::ReadPng(not_png, *read, &error));
  EXPECT_NE(error.find(not_png), std::string::npos) << error;
}

TEST(PngFile, PicturesLargerThanTheBufferAreRefused) {
  testing_support::TempDir dir;
  // The size is raised afterwards because Patterned would itself write 721 * 400 * 3 = 865,200
  // bytes, 1,200 more than a 720 x 400 picture takes.
  auto picture = Patterned(1, 1);
  picture->width = 721;
  picture->height = 400;
  std::string error;
  EXPECT_FALSE(hosts::WritePng(dir.path() + "/big.png", *picture, &error));
  EXPECT_FALSE(fs::exists(dir.path() + "/big.png"));
}

}  // namespace
