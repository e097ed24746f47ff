// The emulated PC: the keyboard controller and the BIOS queue, video modes, the
// display check, and the DOS file services.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "machine/host.h"
#include "machine/testing.h"
#include "support/headless.h"

namespace {

// The machine is one global state shared by all tests, so each starts from a fresh power-on with a
// VGA present.
class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::SetVgaPresent(true);
    machine::PowerOn();
  }
};

// The latch follows the keyboard and not the interrupts: a press stores the make code, a release
// the same code with the top bit set (0x1E becomes 0x9E), and a press still arrives with
// interrupts disabled.
TEST_F(Machine, KeyEventsAlwaysSetTheLatch) {
  machine::KeyPress(0x1E, 'a');
  EXPECT_EQ(machine::ReadScanPort(), 0x1E);
  machine::KeyRelease(0x1E);
  EXPECT_EQ(machine::ReadScanPort(), 0x9E);
  machine::DisableInterrupts();
  machine::KeyPress(0x39, ' ');
  EXPECT_EQ(machine::ReadScanPort(), 0x39);
}

// A key is queued only if interrupts are enabled and the keyboard's line is not masked; either one
// alone keeps it out, as the four combinations show.
TEST_F(Machine, KeysEnterTheQueueOnlyWhileInterruptsReachTheBios) {
  struct Case {
    bool interrupts;
    bool masked;
    bool queued;
  } cases[] = {
      {true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
  for (const Case& c : cases) {
    // Undoes the interrupt state and mask of the case before and empties its queue.
    machine::PowerOn();
    if (!c.interrupts) machine::DisableInterrupts();
    // Adds the keyboard's bit to the current mask, so the other lines keep their setting.
    if (c.masked)
      machine::WriteInterruptMask(machine::ReadInterruptMask() | machine::KeyboardLineBit);
    EXPECT_EQ(machine::KeyboardMasked(), c.masked);
    machine::KeyPress(0x1C, 0x0D);
    EXPECT_EQ(machine::KeyAvailable(), c.queued) << c.interrupts << c.masked;
  }
}

TEST_F(Machine, ShiftAndLockKeysOnlyMoveTheLatch) {
  // Ctrl, both Shifts, Alt, Caps Lock, Num Lock and Scroll Lock on a PC keyboard.
  const std::uint8_t shift_keys[] = {0x1D, 0x2A, 0x36, 0x38, 0x3A, 0x45, 0x46};
  // Goes through each make code from 0x01 to 0x7F, so a key wrongly treated as a shift key is
  // found as well as a missed one.
  for (int make = 0x01; make < 0x80; ++make) {
    const auto key = static_cast<std::uint8_t>(make);
    const bool shift =
        std::find(std::begin(shift_keys), std::end(shift_keys), key) != std::end(shift_keys);
    machine::KeyPress(key, 0);
    EXPECT_EQ(machine::ReadScanPort(), key);
    // The queue is emptied after each code; otherwise a key from an earlier round would answer for
    // a shift key.
    EXPECT_EQ(machine::KeyAvailable(), !shift) << make;
    while (machine::KeyAvailable()) machine::ReadKey();
  }
}

TEST_F(Machine, QueueKeepsOrderAndDropsKeysWhenFull) {
  // Twenty keys are more than the queue holds. Their codes run from 0x02 to 0x15, below the first
  // shift key at 0x1D, so each would be queued if there were room.
  for (int i = 0; i < 20; ++i) machine::KeyPress(static_cast<std::uint8_t>(0x02 + i), 0);
  machine::QueuedKey keys[32];
  // QueuedKeys only looks: the reads below still find the first key in place. The oldest keys are
  // kept and the late ones dropped.
  ASSERT_EQ(machine::QueuedKeys(keys, 32), machine::KeyQueueCapacity);
  for (std::size_t i = 0; i < machine::KeyQueueCapacity; ++i)
    EXPECT_EQ(keys[i].scan_code, 0x02 + i);
  EXPECT_EQ(machine::ReadKey(), 0x02);
  EXPECT_EQ(machine::ReadKey(), 0x03);
}

TEST_F(Machine, TextModeClearsTheScreenToGreyBlanks) {
  // Fills the screen with a byte that is neither a blank nor its attribute, so cells the mode
  // change missed would show.
  std::memset(machine::TextScreen, 0xAB, machine::TextScreenBytes);
  machine::SetVideoMode(machine::TextMode);
  // Each cell is two bytes, the character and then its attribute; 0x07 is light grey on black.
  for (std::size_t i = 0; i < machine::TextScreenBytes; i += 2) {
    ASSERT_EQ(machine::TextScreen[i], ' ');
    ASSERT_EQ(machine::TextScreen[i + 1], 0x07);
  }
  EXPECT_FALSE(machine::CursorHidden());
  // Bit 5 (0x20) of the cursor's start line switches the cursor off.
  machine::SetCursorShape(0x20, 0x00);
  EXPECT_TRUE(machine::CursorHidden());
  machine::SetVideoMode(machine::GraphicsMode);
  EXPECT_EQ(machine::VideoMode(), 0x13);
}

TEST_F(Machine, PaletteLoadsAllDacRegisters) {
  std::uint8_t palette[768];
  // 256 registers of red, green and blue make 768 bytes, and each DAC value has six bits, hence 0
  // to 63.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  machine::LoadPalette(palette);
  EXPECT_EQ(std::memcmp(machine::Dac(), palette, 768), 0);
}

TEST_F(Machine, DisplayCheckAnswersWhetherThereIsAVga) {
  std::uint8_t status = 0, display = 0;
  machine::DisplayCombination(&status, &display);
  // 0x1A means the BIOS knows the call. The program may count on a VGA only if the display code is
  // also at least 0x07 and not 0xFF.
  EXPECT_EQ(status, 0x1A);
  EXPECT_GE(display, 0x07);
  EXPECT_NE(display, 0xFF);
  machine::SetVgaPresent(false);
  machine::DisplayCombination(&status, &display);
  // Any one of the three signs is enough to say there is no VGA, so the test does not fix which
  // one the machine gives.
  EXPECT_TRUE(status < 0x1A || display < 0x07 || display == 0xFF);
  machine::SetVgaPresent(true);
}

// Memory that was zero at start, as the frame space and the program's buffers are.
alignas(4096) std::uint8_t Arena[6 * 4096];

// The blocks start and end on, just before and just after multiples of 4096, and some are empty or
// lie within one such page. {8191, 8194}, for example, is the last byte of one page, two whole
// pages and the first byte of the next.
TEST(ClearMemory, ZeroesExactlyTheBlockWhereverItStartsAndEnds) {
  struct Case {
    std::size_t offset, bytes;
  } cases[] = {
      {0, 0},      {0, 1},        {0, 4096},    {0, 6 * 4096}, {1, 4095},
      {1, 4096},   {4095, 2},     {100, 8192},  {4096, 4096},  {4097, 3 * 4096 + 7},
      {4000, 200}, {3, 5 * 4096}, {4096, 4095}, {8191, 8194},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.bytes << " bytes");
    // Refilled for each case, so a byte missed inside the block and a byte cleared outside it both
    // show.
    std::memset(Arena, 0xA5, sizeof Arena);
    machine::ClearMemory(Arena + c.offset, c.bytes);
    for (std::size_t i = 0; i < sizeof Arena; ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.bytes;
      ASSERT_EQ(Arena[i], inside ? 0 : 0xA5) << "byte " << i;
    }
  }
}

TEST_F(Machine, PowerOnClearsAFrameSpaceThatWasUsed) {
  std::memset(machine::GraphicsFrame, 0x3C, sizeof machine::GraphicsFrame);
  machine::PowerOn();
  EXPECT_TRUE(std::all_of(std::begin(machine::GraphicsFrame), std::end(machine::GraphicsFrame),
                          [](std::uint8_t pixel) { return pixel == 0; }));
}

// Runs each test in a temporary folder, because the DOS file calls look names up in the current
// directory. That directory belongs to the whole process, so TearDown puts it back for the tests
// that follow.
class Files : public Machine {
 protected:
  void SetUp() override {
    // The override replaces the base's SetUp, so the power-on has to be called for here.
    Machine::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  testing_support::TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(Files, ReadsARegularFileInTheCurrentDirectory) {
  dir_.Write("article.1_1", "hello");
  std::uint16_t handle;
  ASSERT_TRUE(machine::OpenFile("article.1_1", &handle));
  char buffer[16] = {};
  std::uint16_t n = 0;
  EXPECT_TRUE(machine::ReadFile(handle, buffer, sizeof buffer, &n));
  EXPECT_EQ(n, 5);
  EXPECT_STREQ(buffer, "hello");
  // At the end a read succeeds with 0 bytes; it fails only after the handle is closed.
  EXPECT_TRUE(machine::ReadFile(handle, buffer, sizeof buffer, &n));
  EXPECT_EQ(n, 0);
  machine::CloseFile(handle);
  EXPECT_FALSE(machine::ReadFile(handle, buffer, sizeof buffer, &n));
}

// A plain open of a FIFO for reading would wait for a writer, and none exists, so a blocking open
// would hang here. "sub/file" is a real, readable file: it is refused for the folder in its name.
TEST_F(Files, OpensNothingButRegularFilesAndNeverBlocks) {
  std::filesystem::create_directory("a_directory");
  ASSERT_EQ(::mkfifo("a_fifo", 0600), 0);
  std::filesystem::create_directory("sub");
  dir_.Write("sub/file", "x");
  for (const char* name : {"missing", "a_directory", "a_fifo", "sub/file", "", "/etc/passwd"}) {
    std::uint16_t handle;
    EXPECT_FALSE(machine::OpenFile(name, &handle)) << name;
  }
}

// As root the permission bits do not stop a read, so the check runs as nobody.
TEST_F(Files, FileWithoutReadPermissionFailsQuietly) {
  dir_.Write("secret", "x");
  ASSERT_EQ(::chmod("secret", 0), 0);
  // Lets the other user pass through the folder, so that only the file's own bits can stop the
  // open.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  // Giving up root cannot be undone, so it happens in a child process.
  pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, since without root the process could no longer change it. Status 2
    // tells a failed switch from an open that wrongly succeeded, which gives 1.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    std::uint16_t handle;
    ::_exit(machine::OpenFile("secret", &handle) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Files, FailedReadLeavesTheBufferAsItWas) {
  dir_.Write("data", "new bytes");
  std::uint16_t handle;
  ASSERT_TRUE(machine::OpenFile("data", &handle));
  // Nine characters and the terminator; the file has nine bytes too, so a read that went through
  // would replace the whole text.
  char buffer[10] = "old bytes";
  std::uint16_t n = 1234;
  machine::FailNextReadForTesting();
  EXPECT_FALSE(machine::ReadFile(handle, buffer, sizeof buffer, &n));
  EXPECT_STREQ(buffer, "old bytes");
  machine::CloseFile(handle);
}

// The program's exit unwinds to whoever started the run, unless the host takes it
// itself, as the browser page does; either way its files are closed first.
TEST_F(Files, TheProgramsExitUnwindsUnlessTheHostTakesIt) {
  struct Taken {
    int status;
    bool file_still_open;
  };
  // Takes the exit by throwing a type of its own, as the function may not return. It tries a read
  // from inside the call, which shows whether the file was already closed when the host was told.
  struct TakesIt : machine::Host {
    void AwaitKey() override {}
    void AwaitRetrace() override {}
    [[noreturn]] void ProgramExited(const machine::ProgramEnd& end) override {
      char byte;
      std::uint16_t n;
      throw Taken{end.status, machine::ReadFile(handle, &byte, 1, &n)};
    }
    std::uint16_t handle = 0;
  } takes_it;
  // Leaves ProgramExited as Host has it, which throws the ProgramEnd caught below.
  struct Unwinds : machine::Host {
    void AwaitKey() override {}
    void AwaitRetrace() override {}
  } unwinds;
  dir_.Write("data", "x");

  machine::AttachHost(&unwinds);
  std::uint16_t handle;
  ASSERT_TRUE(machine::OpenFile("data", &handle));
  try {
    machine::ExitProgram(0);
    ADD_FAILURE() << "the exit returned";
  } catch (const machine::ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(end.by_program);
  }
  char byte;
  std::uint16_t n;
  EXPECT_FALSE(machine::ReadFile(handle, &byte, 1, &n)) << "closed by the exit";

  machine::AttachHost(&takes_it);
  // The handle is kept in the host, where ProgramExited can reach it.
  ASSERT_TRUE(machine::OpenFile("data", &takes_it.handle));
  try {
    machine::ExitProgram(0);
    ADD_FAILURE() << "the exit returned";
  } catch (const Taken& taken) {
    EXPECT_EQ(taken.status, 0);
    EXPECT_FALSE(taken.file_still_open);
  }
  // takes_it ends with this test, so the machine must let go of it first.
  machine::AttachHost(nullptr);
}

TEST_F(Files, HandlesRunOutAndComeBack) {
  dir_.Write("f", "x");
  std::uint16_t handles[15];
  for (auto& h : handles) ASSERT_TRUE(machine::OpenFile("f", &h));
  std::uint16_t extra;
  EXPECT_FALSE(machine::OpenFile("f", &extra));
  machine::CloseFile(handles[3]);
  EXPECT_TRUE(machine::OpenFile("f", &extra));
  // All fifteen handles are in use again here, so the open below works only because the power-on
  // freed them.
  machine::PowerOn();  // closes them all
  EXPECT_TRUE(machine::OpenFile("f", &extra));
}

}  // namespace
