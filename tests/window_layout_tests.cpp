// Where the window host puts the picture, and where its screenshots go.
#include <gtest/gtest.h>

#include <filesystem>

#include "hosts/window/gpu_check.h"
#include "hosts/window/picture_layout.h"
#include "hosts/window/pictures_folder.h"
#include "support/headless.h"
#include "support/rects.h"

namespace {

using hosts::LayOutPicture;
using hosts::PixelRect;

// Checks the window host's decisions apart from a real window: where the picture lies, how large
// the window starts, where screenshots go and what they are called, and whether a hardware render
// node is there to draw with. Tables of exact cases do most of the work, and a sweep over window
// sizes checks the layout's general rules. The tests that need files build them in a temporary
// folder, so the result does not depend on the user's home or the computer's devices.
TEST(WindowLayout, FitTakesTheLargest43AreaAndIntegerWholeLineRepeats) {
  using hosts::Scale;
  struct Case {
    const char* what;
    Scale scale;
    int picture_width, picture_height, window_width, window_height;
    // Fit at 1600x500 takes the full height: 500 * 4 / 3 rounds to 667, and the odd 933 left over
    // puts x at 466. Integer at 1920x1080 takes the most whole repeats of the lines, 2 * 400 = 800
    // for text and 5 * 200 = 1000 for mode 13h, and derives the width from that height, so the
    // columns need not be a whole multiple.
    PixelRect expected;
  } cases[] = {
      {"text in the default window", Scale::Fit, 720, 400, 1067, 800, {0, 0, 1067, 800}},
      {"mode 13h in the default window", Scale::Fit, 320, 200, 1067, 800, {0, 0, 1067, 800}},
      {"text, 1920x1080", Scale::Fit, 720, 400, 1920, 1080, {240, 0, 1440, 1080}},
      {"mode 13h, 1920x1080", Scale::Fit, 320, 200, 1920, 1080, {240, 0, 1440, 1080}},
      {"text, 1280x1024", Scale::Fit, 720, 400, 1280, 1024, {0, 32, 1280, 960}},
      {"a wide window: borders left and right",
       Scale::Fit,
       720,
       400,
       1600,
       500,
       {466, 0, 667, 500}},
      {"a tall window: borders above and below",
       Scale::Fit,
       720,
       400,
       700,
       1200,
       {0, 337, 700, 525}},
      {"smaller than the text", Scale::Fit, 720, 400, 400, 300, {0, 0, 400, 300}},
      {"integer: text, 1920x1080", Scale::Integer, 720, 400, 1920, 1080, {426, 140, 1067, 800}},
      {"integer: mode 13h, 1920x1080", Scale::Integer, 320, 200, 1920, 1080, {293, 40, 1333, 1000}},
      {"integer: text, 1280x1024", Scale::Integer, 720, 400, 1280, 1024, {106, 112, 1067, 800}},
      {"integer: mode 13h exact at 1600x1200",
       Scale::Integer,
       320,
       200,
       1600,
       1200,
       {0, 0, 1600, 1200}},
      {"integer: text, 2560x1600", Scale::Integer, 720, 400, 2560, 1600, {213, 0, 2133, 1600}},
      {"integer: a wide window", Scale::Integer, 720, 400, 1600, 500, {533, 50, 533, 400}},
      {"integer: lower than the text, shrunk to fit",
       Scale::Integer,
       720,
       400,
       400,
       300,
       {0, 0, 400, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        LayOutPicture(c.picture_width, c.picture_height, c.window_width, c.window_height, c.scale),
        c.expected)
        << c.what;
  }
}

// The sweep starts at a 1x1 window, so sizes far below the picture's own are held to the same
// rules.
TEST(WindowLayout, EveryWindowSizeGetsThe43AreaCentredInIt) {
  for (hosts::Scale scale : {hosts::Scale::Fit, hosts::Scale::Integer}) {
    for (int width = 1; width <= 1400; width += 7) {
      for (int height = 1; height <= 1100; height += 11) {
        for (auto [pw, ph] : {std::pair{720, 400}, std::pair{320, 200}}) {
          const PixelRect got = LayOutPicture(pw, ph, width, height, scale);
          ASSERT_LE(got.x + got.width, width);
          ASSERT_LE(got.y + got.height, height);
          // The two borders may differ by one pixel when the space left is odd: 2 * 466 + 667 =
          // 1599 in a window 1600 wide.
          ASSERT_LE(std::abs(2 * got.x + got.width - width), 1);
          ASSERT_LE(std::abs(2 * got.y + got.height - height), 1);
          // Compares 4:3 without fractions. A height less than one pixel off moves the difference
          // by less than 4, so 3 is the most that rounding can give.
          ASSERT_LE(std::abs(got.width * 3 - got.height * 4), 3) << width << "x" << height;
          // Whole repeats are asked of Integer only where the picture is at least its own height;
          // in a lower window it is shrunk instead.
          if (scale == hosts::Scale::Fit) {
            // Nothing larger at 4:3 would fit.
            ASSERT_TRUE(got.width >= width - 1 || got.height >= height - 1)
                << width << "x" << height;
          } else if (got.height >= ph) {
            ASSERT_EQ(got.height % ph, 0) << width << "x" << height;
          }
        }
      }
    }
  }
}

// The multiples are of the text picture's 400 lines: a desktop 1440 high takes three, 1200, and
// the width follows as 1600. At 320x240 not even one fits, and the window takes the 4:3 area of
// the desktop.
TEST(WindowLayout, TheDefaultWindowIsTheLargestWholeMultipleThatFits) {
  struct Case {
    int desktop_width, desktop_height, width, height;
  } cases[] = {
      {1280, 1024, 1067, 800},  {1920, 1080, 1067, 800}, {2560, 1440, 1600, 1200},
      {3840, 2160, 2667, 2000}, {1024, 768, 533, 400},   {640, 480, 533, 400},
      {320, 240, 320, 240},
  };
  for (const Case& c : cases) {
    int width = 0, height = 0;
    hosts::DefaultWindowSize(c.desktop_width, c.desktop_height, &width, &height);
    EXPECT_EQ(width, c.width) << c.desktop_width << "x" << c.desktop_height;
    EXPECT_EQ(height, c.height) << c.desktop_width << "x" << c.desktop_height;
  }
}

// The entry is worked out from the file's text and the home path alone, so neither folder has to
// exist. The last entry wins, $HOME and backslash escapes are resolved and a closing slash is
// dropped. A value that is unquoted or not absolute gives an empty result, as does a file without
// the entry.
TEST(WindowScreenshots, GoToThePicturesFolderTheUserDirsFileNames) {
  const std::string home = "/home/reader";
  struct Case {
    const char* file;
    const char* expected;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/reader/Bilder"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/shots/\"\n",
       "/srv/shots"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/reader/My \"Shots\""},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/reader/B"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/reader"},
      {"XDG_PICTURES_DIR=\"relative/path\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/Unquoted\n", ""},
      {"#XDG_PICTURES_DIR=\"$HOME/Off\"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(hosts::PicturesEntry(c.file, home), c.expected) << c.file;
}

// The steps build on each other: each adds something that takes precedence over the answer before
// it, so their order matters.
TEST(WindowScreenshots, FallBackToPicturesThenToTheHomeFolder) {
  testing_support::TempDir home;
  EXPECT_EQ(hosts::PicturesFolder(home.path(), ""), home.path());
  std::filesystem::create_directories(home.path() + "/Pictures");
  EXPECT_EQ(hosts::PicturesFolder(home.path(), ""), home.path() + "/Pictures");
  std::filesystem::create_directories(home.path() + "/.config");
  home.Write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
  // The configured folder is chosen over the existing Pictures, although the test never creates
  // Fotos.
  EXPECT_EQ(hosts::PicturesFolder(home.path(), ""), home.path() + "/Fotos");
  // The second argument names the folder to look for user-dirs.dirs in. Nothing is there, and the
  // file still in .config is not used in its place.
  EXPECT_EQ(hosts::PicturesFolder(home.path(), home.path() + "/elsewhere"),
            home.path() + "/Pictures");
}

TEST(WindowScreenshots, AreNamedByDateAndTime) {
  // A tm counts years from 1900 and months from 0, so 124 and 4 are May 2024. The number joins the
  // name only from 2 on, which keeps names of the same second apart.
  std::tm time{};
  time.tm_year = 124;
  time.tm_mon = 4;
  time.tm_mday = 1;
  time.tm_hour = 13;
  time.tm_min = 45;
  time.tm_sec = 7;
  EXPECT_EQ(hosts::ScreenshotName(time, 1), "kesh-2024-05-01-13-45-07.png");
  EXPECT_EQ(hosts::ScreenshotName(time, 2), "kesh-2024-05-01-13-45-07-2.png");
}

// The GPU is used only where a render node of a hardware driver can be opened; the
// folders stand in for /dev/dri and /sys/class/drm.
TEST(WindowDrawingChoice, NeedsARenderNodeOfAHardwareDriver) {
  struct Node {
    const char* name;
    const char* driver;
  };
  struct Case {
    const char* what;
    std::vector<Node> nodes;
    bool hardware;
  } cases[] = {
      {"no render node", {}, false},
      {"a card but no render node", {{"card0", "i915"}}, false},
      {"a GPU's render node", {{"renderD128", "i915"}}, true},
      {"a virtual GEM node only", {{"renderD128", "vgem"}}, false},
      {"a virtual display and a GPU", {{"renderD128", "vkms"}, {"renderD129", "amdgpu"}}, true},
      {"a render node of no known driver", {{"renderD128", ""}}, false},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that no node is left over for the next one.
    testing_support::TempDir root;
    std::filesystem::create_directories(root.path() + "/dev/dri");
    for (const Node& node : c.nodes) {
      // An empty ordinary file is enough, since it can be opened like a node.
      root.Write(std::string("dev/dri/") + node.name, "");
      const std::string device = root.path() + "/sys/" + node.name + "/device";
      std::filesystem::create_directories(device);
      // A node with an empty driver name gets its device folder but no driver link.
      if (node.driver[0] != '\0') {
        // The link's target does not exist, so the driver has to be read from the link's own text,
        // by its last part, and not by following it.
        std::filesystem::create_symlink(std::string("../../../bus/pci/drivers/") + node.driver,
                                        device + "/driver");
      }
    }
    EXPECT_EQ(hosts::HardwareRenderNode(root.path() + "/dev/dri", root.path() + "/sys"), c.hardware)
        << c.what;
  }
}

}  // namespace
