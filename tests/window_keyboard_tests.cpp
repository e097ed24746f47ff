// The window host's keyboard: keys typed on the X server reach the program with the
// make codes of a PC keyboard (scan code set 1) and the characters a PC BIOS stores
// with them. What the program received is read back from --record.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hosts/common/key_names.h"
#include "hosts/window/key_map.h"
#include "support/headless.h"
#include "support/xvfb.h"

namespace {

using testing_support::KeshWindow;
using testing_support::VirtualDisplay;

constexpr int Unchecked = -1;

// One key of a 102-key PC keyboard. `keycode` is the X server's number for the key
// in its evdev keymap (/usr/share/X11/xkb/keycodes/evdev), so that xdotool types the
// key itself and not whatever the layout puts under a name; `set1` is the key's make
// code from a PC keyboard's scan code chart, with the E0h keys by their second byte,
// the one the BIOS reports; `character` is what a US BIOS stores with the key alone.
struct PcKey {
  const char* name;
  int keycode;
  std::uint8_t set1;
  int character;
};

constexpr std::uint8_t Esc = 0x1B, Bs = 0x08, Ht = 0x09, Cr = 0x0D;

const PcKey MainBlock[] = {
    {"1", 10, 0x02, '1'},
    {"2", 11, 0x03, '2'},
    {"3", 12, 0x04, '3'},
    {"4", 13, 0x05, '4'},
    {"5", 14, 0x06, '5'},
    {"6", 15, 0x07, '6'},
    {"7", 16, 0x08, '7'},
    {"8", 17, 0x09, '8'},
    {"9", 18, 0x0A, '9'},
    {"0", 19, 0x0B, '0'},
    {"minus", 20, 0x0C, '-'},
    {"equals", 21, 0x0D, '='},
    {"Backspace", 22, 0x0E, Bs},
    {"Tab", 23, 0x0F, Ht},
    {"Q", 24, 0x10, 'q'},
    {"W", 25, 0x11, 'w'},
    {"E", 26, 0x12, 'e'},
    {"R", 27, 0x13, 'r'},
    {"T", 28, 0x14, 't'},
    {"Y", 29, 0x15, 'y'},
    {"U", 30, 0x16, 'u'},
    {"I", 31, 0x17, 'i'},
    {"O", 32, 0x18, 'o'},
    {"P", 33, 0x19, 'p'},
    {"left bracket", 34, 0x1A, '['},
    {"right bracket", 35, 0x1B, ']'},
    {"left Ctrl", 37, 0x1D, 0},
    {"A", 38, 0x1E, 'a'},
    {"S", 39, 0x1F, 's'},
    {"D", 40, 0x20, 'd'},
    {"F", 41, 0x21, 'f'},
    {"G", 42, 0x22, 'g'},
    {"H", 43, 0x23, 'h'},
    {"J", 44, 0x24, 'j'},
    {"K", 45, 0x25, 'k'},
    {"L", 46, 0x26, 'l'},
    {"semicolon", 47, 0x27, ';'},
    {"apostrophe", 48, 0x28, '\''},
    {"grave", 49, 0x29, '`'},
    {"left Shift", 50, 0x2A, 0},
    {"backslash", 51, 0x2B, '\\'},
    {"Z", 52, 0x2C, 'z'},
    {"X", 53, 0x2D, 'x'},
    {"C", 54, 0x2E, 'c'},
    {"V", 55, 0x2F, 'v'},
    {"B", 56, 0x30, 'b'},
    {"N", 57, 0x31, 'n'},
    {"M", 58, 0x32, 'm'},
    {"comma", 59, 0x33, ','},
    {"period", 60, 0x34, '.'},
    {"slash", 61, 0x35, '/'},
    {"right Shift", 62, 0x36, 0},
    {"keypad *", 63, 0x37, '*'},
    {"left Alt", 64, 0x38, 0},
    {"Space", 65, 0x39, ' '},
    {"Caps Lock", 66, 0x3A, 0},
    {"F1", 67, 0x3B, 0},
    {"F2", 68, 0x3C, 0},
    {"F3", 69, 0x3D, 0},
    {"F4", 70, 0x3E, 0},
    {"F5", 71, 0x3F, 0},
    {"F6", 72, 0x40, 0},
    {"F7", 73, 0x41, 0},
    {"F8", 74, 0x42, 0},
    {"F9", 75, 0x43, 0},
    {"F10", 76, 0x44, 0},
    {"Num Lock", 77, 0x45, 0},
    {"Scroll Lock", 78, 0x46, 0},
    // The keypad with Num Lock off: cursor keys.
    {"keypad 7", 79, 0x47, 0},
    {"keypad 8", 80, 0x48, 0},
    {"keypad 9", 81, 0x49, 0},
    {"keypad -", 82, 0x4A, '-'},
    {"keypad 4", 83, 0x4B, 0},
    {"keypad 5", 84, 0x4C, 0},
    {"keypad 6", 85, 0x4D, 0},
    {"keypad +", 86, 0x4E, '+'},
    {"keypad 1", 87, 0x4F, 0},
    {"keypad 2", 88, 0x50, 0},
    {"keypad 3", 89, 0x51, 0},
    {"keypad 0", 90, 0x52, 0},
    {"keypad .", 91, 0x53, 0},
    {"the 102nd key", 94, 0x56, Unchecked},
    // E0h 1Dh, E0h 38h, E0h 35h, then the cursor block, E0h 47h to E0h 53h.
    {"right Ctrl", 105, 0x1D, 0},
    {"right Alt", 108, 0x38, 0},
    {"keypad /", 106, 0x35, '/'},
    {"Home", 110, 0x47, 0},
    {"Up", 111, 0x48, 0},
    {"PgUp", 112, 0x49, 0},
    {"Left", 113, 0x4B, 0},
    {"Right", 114, 0x4D, 0},
    {"End", 115, 0x4F, 0},
    {"Down", 116, 0x50, 0},
    {"PgDn", 117, 0x51, 0},
    {"Ins", 118, 0x52, 0},
    {"Del", 119, 0x53, 0},
};

// Keys that open an article at the menu (then Esc goes back), typed first.
const PcKey EnterKeys[] = {{"Enter", 36, 0x1C, Cr}, {"keypad Enter", 104, 0x1C, Cr}};
const PcKey EscKey = {"Esc", 9, 0x01, Esc};

// Keys with shift keys held or locks on, and the presses they give: xdotool's
// "shift+", "ctrl+" and "alt+" press the left-hand shift key first.
struct Combination {
  std::vector<std::string> typed;
  std::vector<std::pair<std::uint8_t, int>> presses;  // set-1 code, character
};
const Combination Combinations[] = {
    {{"shift+38"}, {{0x2A, 0}, {0x1E, 'A'}}},
    {{"shift+10"}, {{0x2A, 0}, {0x02, '!'}}},
    {{"shift+20"}, {{0x2A, 0}, {0x0C, '_'}}},
    {{"shift+61"}, {{0x2A, 0}, {0x35, '?'}}},
    {{"ctrl+38"}, {{0x1D, 0}, {0x1E, 0x01}}},
    {{"ctrl+54"}, {{0x1D, 0}, {0x2E, 0x03}}},
    {{"alt+38"}, {{0x38, 0}, {0x1E, 0}}},
    // Caps Lock on: capitals, and Shift undoes it; then off again.
    {{"66", "56", "shift+56", "66"}, {{0x3A, 0}, {0x30, 'B'}, {0x2A, 0}, {0x30, 'b'}, {0x3A, 0}}},
    // Num Lock on: the keypad's digits, Shift undoes them, the gray keys stay cursor
    // keys; then off again.
    {{"77", "79", "91", "shift+84", "110", "77"},
     {{0x45, 0}, {0x47, '7'}, {0x53, '.'}, {0x2A, 0}, {0x4C, 0}, {0x47, 0}, {0x45, 0}}},
};

// Keys that are the window's own or that a PC keyboard does not have: F12 (a
// screenshot), the Windows keys, Menu, Print Screen and Pause. F11 is left to the
// display's tests: the window that comes back from full screen may no longer be
// under the pointer that gives it the keyboard.
const char* const NeverReachTheProgram[] = {"96", "133", "134", "135", "107", "127"};

struct Press {
  std::uint8_t set1;
  std::uint8_t character;
};

// The presses a record holds: its taps and its down: tokens.
std::vector<Press> RecordedPresses(const std::string& record, std::string* error) {
  std::vector<Press> presses;
  std::istringstream lines(record);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    while (words >> word) {
      if (word.rfind("frames:", 0) == 0 || word.rfind("up:", 0) == 0) continue;
      if (word.rfind("down:", 0) == 0) word = word.substr(5);
      Press press{};
      if (!hosts::ParseKeyName(word, &press.set1, &press.character)) {
        *error = "an unknown token in the record: " + word;
        return presses;
      }
      presses.push_back(press);
    }
  }
  return presses;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value);
  return text;
}

TEST(WindowKeyboard, KeysTypedOnTheDesktopReachTheProgramAsAPcKeyboardSendsThem) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  testing_support::TempDir home;
  const std::string record_file = home.path() + "/session.txt";
  // Every key goes to the program as it is: / at the menu would open the search, and
  // F1 is the program's too with --exact-keys, as on a PC.
  KeshWindow kesh(display, home.path(), {"--record", record_file, "--exact-keys"});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();

  struct Expected {
    std::string what;
    Press press;
    int character;
  };
  std::vector<Expected> expected;
  std::vector<std::string> typed;
  auto type = [&](const PcKey& key) {
    // A lock key is typed twice, so that it is off again for the keys after it.
    const bool lock = key.set1 == 0x3A || key.set1 == 0x45 || key.set1 == 0x46;
    for (int times = lock ? 2 : 1; times > 0; --times) {
      // xdotool reads a lone 9 as the digit's name.
      typed.push_back(key.keycode == 9 ? "Escape" : std::to_string(key.keycode));
      expected.push_back({key.name, {key.set1, 0}, key.character});
    }
  };
  for (const PcKey& enter : EnterKeys) {
    type(enter);
    type(EscKey);
  }
  for (const PcKey& key : MainBlock) type(key);
  for (const char* key : NeverReachTheProgram) typed.push_back(key);
  for (const Combination& combination : Combinations) {
    std::string what;
    for (const std::string& key : combination.typed) what += key + " ";
    typed.insert(typed.end(), combination.typed.begin(), combination.typed.end());
    for (auto [set1, character] : combination.presses)
      expected.push_back({what, {set1, 0}, character});
  }
  type(EscKey);  // the program ends

  std::vector<std::string> command{"key", "--delay", "15"};
  command.insert(command.end(), typed.begin(), typed.end());
  ASSERT_TRUE(kesh.Xdotool(command));
  ASSERT_EQ(kesh.Wait(std::chrono::seconds(20)), 0) << kesh.Output();

  const std::string record = ReadText(record_file);
  std::string error;
  const std::vector<Press> presses = RecordedPresses(record, &error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(presses.size(), expected.size()) << record;
  for (std::size_t i = 0; i < presses.size(); ++i) {
    const Expected& want = expected[i];
    EXPECT_EQ(Hex(presses[i].set1), Hex(want.press.set1)) << want.what;
    if (want.character != Unchecked) {
      EXPECT_EQ(Hex(presses[i].character), Hex(want.character)) << want.what;
    }
  }
}

// What the BIOS stores with a key for the shift and lock states it is pressed in,
// as a US PC gives it.
TEST(WindowKeyboard, CharactersFollowTheShiftAndLockStates) {
  struct Case {
    SDL_Scancode key;
    std::uint16_t modifiers;
    std::uint8_t character;
  } cases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, 'a'},
      {SDL_SCANCODE_A, KMOD_LSHIFT, 'A'},
      {SDL_SCANCODE_A, KMOD_RSHIFT, 'A'},
      {SDL_SCANCODE_A, KMOD_CAPS, 'A'},
      {SDL_SCANCODE_A, KMOD_CAPS | KMOD_LSHIFT, 'a'},
      {SDL_SCANCODE_A, KMOD_LCTRL, 0x01},
      {SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_CAPS, 0x1A},
      {SDL_SCANCODE_A, KMOD_LALT, 0},
      {SDL_SCANCODE_A, KMOD_RALT | KMOD_LSHIFT, 0},
      {SDL_SCANCODE_1, KMOD_CAPS, '1'},
      {SDL_SCANCODE_1, KMOD_LSHIFT | KMOD_CAPS, '!'},
      {SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, 0x1B},
      {SDL_SCANCODE_SLASH, KMOD_LSHIFT, '?'},
      {SDL_SCANCODE_RETURN, KMOD_NONE, 0x0D},
      {SDL_SCANCODE_RETURN, KMOD_LCTRL, 0x0A},
      {SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, 0x7F},
      {SDL_SCANCODE_ESCAPE, KMOD_LSHIFT, 0x1B},
      {SDL_SCANCODE_SPACE, KMOD_LCTRL, ' '},
      {SDL_SCANCODE_KP_7, KMOD_NONE, 0},
      {SDL_SCANCODE_KP_7, KMOD_NUM, '7'},
      {SDL_SCANCODE_KP_7, KMOD_LSHIFT, '7'},
      {SDL_SCANCODE_KP_7, KMOD_NUM | KMOD_LSHIFT, 0},
      {SDL_SCANCODE_KP_PERIOD, KMOD_NUM, '.'},
      {SDL_SCANCODE_KP_0, KMOD_NUM | KMOD_CAPS, '0'},
      {SDL_SCANCODE_KP_MINUS, KMOD_NONE, '-'},
      {SDL_SCANCODE_KP_PLUS, KMOD_NUM, '+'},
      {SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, '*'},
      {SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, '/'},
      {SDL_SCANCODE_KP_DIVIDE, KMOD_NUM | KMOD_LSHIFT, '/'},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x0D},
      {SDL_SCANCODE_HOME, KMOD_NUM, 0},
      {SDL_SCANCODE_DELETE, KMOD_LSHIFT, 0},
      {SDL_SCANCODE_UP, KMOD_LCTRL, 0},
      {SDL_SCANCODE_F1, KMOD_LSHIFT, 0},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0},
      {SDL_SCANCODE_LGUI, KMOD_NONE, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(hosts::CharacterFor(c.key, c.modifiers)), Hex(c.character))
        << SDL_GetScancodeName(c.key) << " with modifiers " << c.modifiers;
  }
}

}  // namespace
