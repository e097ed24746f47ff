// Mode 13h's picture in a terminal that keeps pictures: where it goes, what is sent
// for a change, and how updates wait for a slow terminal. The commands are read back
// by a terminal's side of the protocol (support/kitty_commands), so what a terminal
// would show is compared with the machine's picture byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "hosts/terminal/base64.h"
#include "hosts/terminal/frame_window.h"
#include "hosts/terminal/kitty_graphics.h"
#include "hosts/terminal/picture_changes.h"
#include "hosts/terminal/picture_placement.h"
#include "hosts/terminal/terminal_picture.h"
#include "support/kitty_commands.h"

namespace {

using hosts::Area;
using hosts::CellSize;
using hosts::PicturePlacement;
using testing_support::KittyTerminal;

constexpr int Width = 320, Height = 200;

TEST(PicturePlacement, IsTheLargestNearly43AreaOfWholeCellsCentredOnTheTextScreen) {
  // Worked by hand: rows x cell height, times 4/3, over the cell width, rounded.
  struct Case {
    CellSize cell;
    int columns, lines;
    PicturePlacement place;
  } cases[] = {
      // 25 rows of 18 = 450; 600 / 9 = 66.7, so 67 columns (603 pixels); (720 - 603) / 2
      // = 58 = 6 cells and 4 pixels.
      {{9, 18}, 80, 25, {6, 0, 4, 0, 67, 25, 603, 450}},
      // 500 high; 666.7 / 10: 67 columns, 670 wide; (800 - 670) / 2 = 65.
      {{10, 20}, 80, 25, {6, 0, 5, 0, 67, 25, 670, 500}},
      // In a larger terminal the text screen, and the picture, are centred.
      {{10, 20}, 101, 31, {16, 3, 5, 0, 67, 25, 670, 500}},
      // Square cells: 200 high, 266.7 / 8 = 33 columns.
      {{8, 8}, 80, 25, {23, 0, 4, 0, 33, 25, 264, 200}},
      // Cells so tall that 80 columns limit it: 8 rows of 30 = 240, 320 / 4 = 80.
      {{4, 30}, 80, 25, {0, 8, 0, 15, 80, 8, 320, 240}},
      // One row short, the picture keeps to 24 rows: 432 high, 576 / 9 = 64 columns,
      // (720 - 576) / 2 = 72 = 8 cells.
      {{9, 18}, 80, 24, {8, 0, 0, 0, 64, 24, 576, 432}},
      // Too small, or no size known: nothing.
      {{9, 18}, 79, 25, {}},
      {{9, 18}, 80, 23, {}},
      {{0, 0}, 80, 25, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cell.width) + "x" + std::to_string(c.cell.height) + " in " +
                 std::to_string(c.columns) + "x" + std::to_string(c.lines));
    EXPECT_EQ(hosts::PlaceOnCells(c.cell, c.columns, c.lines), c.place);
  }
}

TEST(PicturePlacement, InPixelsIsExactly43AndEndsAboveTheLastLine) {
  // 80 x 9 = 720 by 25 x 18 = 450: 600 x 450, over 67 columns from column 6.
  EXPECT_EQ(hosts::PlaceInPixels({9, 18}, 80, 26),
            (PicturePlacement{6, 0, 0, 0, 67, 25, 600, 450}));
  // With just 25 lines, 24 rows: 432 high, 576 wide, 64 columns from column 8.
  EXPECT_EQ(hosts::PlaceInPixels({9, 18}, 80, 25),
            (PicturePlacement{8, 0, 0, 0, 64, 24, 576, 432}));
  // With 24 lines, 23 rows: 414 high, 552 wide, 62 columns from column 9.
  EXPECT_EQ(hosts::PlaceInPixels({9, 18}, 80, 24),
            (PicturePlacement{9, 0, 0, 0, 62, 23, 552, 414}));
  EXPECT_EQ(hosts::PlaceInPixels({9, 18}, 80, 23), PicturePlacement{});
  // 80 x 8 = 640 by 25 x 30 = 750: width-bound, 640 x 480.
  EXPECT_EQ(hosts::PlaceInPixels({8, 30}, 80, 25),
            (PicturePlacement{0, 4, 0, 0, 80, 16, 640, 480}));
}

// A terminal may claim cells of any size; what is believed keeps their proportions
// within 64 x 128 pixels, so that a picture in pixels is never larger than 4267 x 3200.
TEST(PicturePlacement, CellsClaimedLargerAreBelievedAtTheirProportionsWithinABound) {
  struct Case {
    hosts::CellSize claimed, believed;
  } cases[] = {
      {{9, 18}, {9, 18}},        // an ordinary cell
      {{64, 128}, {64, 128}},    // the largest believed as it is
      {{65, 128}, {32, 64}},     // a pixel wider: halved
      {{3000, 3000}, {63, 63}},  // a sixel answer of 3000 x 3000, by 47
      {{819, 2621}, {39, 124}},  // a 65535-pixel window of 80 x 25 cells, by 21
      {{65535, 1}, {63, 1}},     // never less than a pixel
      {{0, 18}, {0, 0}},         // not said
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::BelievableCell(c.claimed), c.believed)
        << c.claimed.width << "x" << c.claimed.height;
  }
  const PicturePlacement largest =
      hosts::PlaceInPixels(hosts::BelievableCell({3000, 3000}), 80, 26);
  EXPECT_LE(largest.width, 80 * 64);
  EXPECT_LE(largest.height, 25 * 128);
}

using Pixels = std::vector<std::uint8_t>;

Pixels Picture(std::uint8_t value) {
  return Pixels(static_cast<std::size_t>(Width) * Height * 3, value);
}

void Paint(Pixels& pixels, int x, int y, int w, int h, std::uint8_t value) {
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col)
      pixels[(static_cast<std::size_t>(row) * Width + col) * 3 + 1] = value;
}

TEST(PictureChanges, CoverEveryChangedPixelAndNothingTwice) {
  std::mt19937 random(17);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    Pixels before = Picture(0), after = before;
    const int changes = static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) {
      const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 30);
      Paint(after, static_cast<int>(random() % (Width - w + 1)),
            static_cast<int>(random() % (Height - h + 1)), w, h, 9);
    }
    std::vector<int> covered(static_cast<std::size_t>(Width) * Height, 0);
    for (const Area& area : hosts::ChangedAreas(before.data(), after.data(), Width, Height)) {
      ASSERT_GE(area.x, 0);
      ASSERT_GE(area.y, 0);
      ASSERT_GT(area.width, 0);
      ASSERT_GT(area.height, 0);
      ASSERT_LE(area.x + area.width, Width);
      ASSERT_LE(area.y + area.height, Height);
      for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) ++covered[y * Width + x];
    }
    for (int i = 0; i < Width * Height; ++i) {
      ASSERT_LE(covered[i], 1) << "pixel " << i << " sent twice";
      if (before[i * 3 + 1] != after[i * 3 + 1]) {
        ASSERT_EQ(covered[i], 1) << "pixel " << i;
      }
    }
  }
}

TEST(PictureChanges, StayNearWhatChanged) {
  const Pixels before = Picture(0);
  EXPECT_TRUE(hosts::ChangedAreas(before.data(), before.data(), Width, Height).empty());
  // Two ships' worth far apart: two small areas, not the width between them.
  Pixels after = before;
  Paint(after, 100, 100, 25, 19, 5);
  Paint(after, 270, 150, 23, 25, 5);
  int pixels = 0;
  const std::vector<Area> areas = hosts::ChangedAreas(before.data(), after.data(), Width, Height);
  for (const Area& area : areas) pixels += area.width * area.height;
  EXPECT_EQ(areas.size(), 2u);
  EXPECT_LT(pixels, 4 * (25 * 19 + 23 * 25));
}

TEST(Base64, GivesTheVectorsOfRfc4648AndTheTestsTerminalReadsOnlyThose) {
  // RFC 4648, section 10: one and two bytes left over take two pads and one.
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    EXPECT_EQ(hosts::Base64(bytes, c.bytes.size()), c.text) << c.bytes;
    std::vector<std::uint8_t> read;
    std::string why;
    EXPECT_TRUE(testing_support::DecodeBase64(c.text, &read, &why)) << c.text << ": " << why;
    EXPECT_EQ(std::string(read.begin(), read.end()), c.bytes) << c.text;
  }
  // What a terminal would refuse, or read as other bytes than were meant.
  for (const char* wrong : {"Zg", "Zg=", "Zg===", "Zm8",
                            "Zm8==", "Zh==", "Zm9=", "Zg==Zg==", "Zm9vYg=A", "Zm9v Yg==", "Zm-v"}) {
    std::vector<std::uint8_t> read;
    std::string why;
    EXPECT_FALSE(testing_support::DecodeBase64(wrong, &read, &why)) << wrong;
  }
}

// A pictures module whose zlib always fails.
bool FailToPack(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>*) {
  return false;
}

// The whole picture, then every change applied, reads back as the pictures sent:
// packed with zlib, and as they are where there is nothing to pack with or packing
// fails.
TEST(KittyGraphics, CommandsRebuildThePicturesSent) {
  hosts::PicturesModule failing = *hosts::Pictures(nullptr);
  failing.zlib_pack = FailToPack;
  struct Case {
    const char* what;
    const hosts::PicturesModule* packer;
    bool packed;
  } cases[] = {
      {"packed", hosts::Pictures(nullptr), true},
      {"without a pictures module", nullptr, false},
      {"when zlib fails", &failing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(5);
    Pixels picture(static_cast<std::size_t>(Width) * Height * 3);
    for (auto& byte : picture) byte = static_cast<std::uint8_t>(random());  // past one piece
    const PicturePlacement place = hosts::PlaceOnCells({9, 18}, 100, 30);
    KittyTerminal terminal;
    terminal.Feed(hosts::KittyShow(picture.data(), Width, Height, place, c.packer));
    ASSERT_EQ(terminal.Images().count(hosts::KittyImageId), 1u);
    const testing_support::KittyImage& shown = terminal.Images().at(hosts::KittyImageId);
    EXPECT_EQ(shown.rgb, picture);
    EXPECT_EQ(shown.put.count("o") == 1, c.packed);
    EXPECT_EQ(shown.row, place.row);
    EXPECT_EQ(shown.column, place.column);
    EXPECT_EQ(shown.put.at("c"), std::to_string(place.columns));
    EXPECT_EQ(shown.put.at("r"), std::to_string(place.rows));
    EXPECT_EQ(shown.put.at("X"), std::to_string(place.offset_x));
    EXPECT_EQ(shown.put.at("C"), "1") << "the cursor stays";
    EXPECT_GT(terminal.Commands(), 0);

    const Pixels before = picture;
    Paint(picture, 0, 0, 3, 3, 1);
    Paint(picture, 310, 190, 10, 10, 2);
    for (const Area& area : hosts::ChangedAreas(before.data(), picture.data(), Width, Height))
      terminal.Feed(hosts::KittyReplace(picture.data(), Width, area, c.packer));
    EXPECT_EQ(terminal.Images().at(hosts::KittyImageId).rgb, picture);
    terminal.Feed(hosts::KittyRemove());
    EXPECT_TRUE(terminal.Images().empty());
    EXPECT_TRUE(terminal.Problems().empty()) << terminal.Problems().front();
  }
}

TEST(FrameWindow, LetsAsManyTravelAsTheQuickestRoundTripHolds) {
  using Clock = hosts::FrameWindow::Clock;
  const auto period = std::chrono::microseconds(14'268);
  hosts::FrameWindow window(period);
  Clock::time_point t{};
  // Before any answer: one at a time.
  EXPECT_TRUE(window.MaySend(t));
  window.Sent(t);
  EXPECT_FALSE(window.MaySend(t));
  // An answer 30 ms later: two refreshes fit into the trip, so three may travel.
  t += std::chrono::milliseconds(30);
  window.Answered(t);
  EXPECT_EQ(window.Allowed(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(window.MaySend(t));
    window.Sent(t);
  }
  EXPECT_FALSE(window.MaySend(t));
  // A slower trip later does not widen it; one that never comes is given up.
  t += std::chrono::milliseconds(200);
  window.Answered(t);
  EXPECT_EQ(window.Allowed(), 3);
  EXPECT_EQ(window.InFlight(), 2);
  t += hosts::FrameWindow::GiveUpAfter + std::chrono::milliseconds(1);
  EXPECT_TRUE(window.MaySend(t));
  EXPECT_EQ(window.InFlight(), 0);
  // A quick terminal on a slow refresh never gets more than one ahead, nor a
  // distant one more than the most.
  hosts::FrameWindow far(period);
  far.Sent(t);
  far.Answered(t + std::chrono::milliseconds(500));
  EXPECT_EQ(far.Allowed(), hosts::FrameWindow::MostInFlight);
}

class TerminalPictureTest : public ::testing::Test {
 protected:
  using Clock = hosts::TerminalPicture::Clock;

  TerminalPictureTest()
      : picture_(std::make_unique<machine::Picture>()),
        output_(hosts::GraphicsProtocol::Kitty, true, std::chrono::microseconds(14'268),
                [this](const std::string& bytes) {
                  written_ += bytes;
                  terminal_.Feed(bytes);
                }) {
    picture_->width = Width;
    picture_->height = Height;
    std::fill(std::begin(picture_->rgb), std::end(picture_->rgb), 0);
    place_ = output_.Place({9, 18}, 80, 25);
  }

  Pixels Shown() const {
    auto found = terminal_.Images().find(hosts::KittyImageId);
    return found == terminal_.Images().end() ? Pixels() : found->second.rgb;
  }
  Pixels Machine() const {
    return Pixels(picture_->rgb, picture_->rgb + static_cast<std::size_t>(Width) * Height * 3);
  }
  void Move(int x) {
    std::fill(picture_->rgb, picture_->rgb + Width * Height * 3, 0);
    for (int row = 50; row < 70; ++row)
      std::fill_n(picture_->rgb + (row * Width + x) * 3, 25 * 3, 200);
  }

  std::unique_ptr<machine::Picture> picture_;
  KittyTerminal terminal_;
  std::string written_;
  hosts::TerminalPicture output_;
  PicturePlacement place_;
  Clock::time_point now_{};
};

TEST_F(TerminalPictureTest, SendsOnlyChangesAndNoneWhileTheTerminalIsBehind) {
  Move(10);
  EXPECT_TRUE(output_.Show(*picture_, place_, {9, 18}, now_));
  EXPECT_EQ(Shown(), Machine());
  EXPECT_EQ(terminal_.Questions(), 1);
  const std::size_t whole = written_.size();
  // No answer yet: the next refreshes are skipped.
  Move(11);
  EXPECT_FALSE(output_.Show(*picture_, place_, {9, 18}, now_));
  Move(12);
  EXPECT_FALSE(output_.Show(*picture_, place_, {9, 18}, now_));
  // Answered: what changed since the terminal's picture goes, the skipped one never.
  output_.Answered(now_ += std::chrono::milliseconds(2));
  written_.clear();
  EXPECT_TRUE(output_.Show(*picture_, place_, {9, 18}, now_));
  EXPECT_EQ(Shown(), Machine());
  EXPECT_LT(written_.size() * 4, whole);
  EXPECT_EQ(written_.find("a=T"), std::string::npos);
  // Nothing changed: nothing sent, no question asked.
  output_.Answered(now_ += std::chrono::milliseconds(2));
  written_.clear();
  EXPECT_FALSE(output_.Show(*picture_, place_, {9, 18}, now_));
  EXPECT_EQ(written_, "");
  EXPECT_TRUE(terminal_.Problems().empty());
}

TEST_F(TerminalPictureTest, IsSentWholeAgainWhenMovedOrLostAndRemovedForText) {
  Move(10);
  output_.Show(*picture_, place_, {9, 18}, now_);
  output_.Answered(now_);
  // A resize moves it: the old one goes, the new one comes whole.
  const PicturePlacement moved = output_.Place({9, 18}, 90, 30);
  written_.clear();
  EXPECT_TRUE(output_.Show(*picture_, moved, {9, 18}, now_));
  EXPECT_NE(written_.find("a=d"), std::string::npos);
  EXPECT_EQ(terminal_.Images().at(hosts::KittyImageId).column, moved.column);
  output_.Answered(now_);
  // The terminal was cleared while the program was stopped.
  output_.Forget();
  written_.clear();
  EXPECT_TRUE(output_.Show(*picture_, moved, {9, 18}, now_));
  EXPECT_NE(written_.find("a=T"), std::string::npos);
  // Back to text.
  output_.Remove();
  EXPECT_TRUE(terminal_.Images().empty());
  EXPECT_FALSE(output_.Shown());
  // Too small a terminal shows none.
  output_.Answered(now_);
  EXPECT_FALSE(output_.Show(*picture_, output_.Place({9, 18}, 70, 25), {9, 18}, now_));
  EXPECT_TRUE(terminal_.Images().empty());
}

}  // namespace
