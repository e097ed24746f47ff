// The terminal host's conversions: terminal keys to PC make codes and BIOS characters,
// and the VGA's text colours to the terminal's.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hosts/terminal/colour_map.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/key_reader.h"
#include "text/utf8.h"

namespace {

using hosts::PcKey;
using hosts::TerminalInput;

// What the terminal sends: bytes, or a key of its description by its capability.
struct Sent {
  std::string bytes;
  std::string capability;
};
Sent Ch(std::uint32_t ch) {
  Sent sent;
  kesh::utf8::Append(ch, &sent.bytes);
  return sent;
}
Sent Code(const std::string& name) {
  return {"", name};
}
std::vector<Sent> Chars(const std::string& text) {
  return {Sent{text, ""}};
}

// The keys that `sent` makes, read as the terminal host reads them: each input
// through the key reader, with nothing more to come after what was sent.
std::vector<PcKey> DecodeAll(const std::vector<Sent>& sent) {
  std::vector<std::string> names;
  auto name_of = [&names](std::uint32_t code) {
    return code < names.size() ? names[code] : std::string();
  };
  std::vector<PcKey> keys;
  auto add = [&keys](std::optional<PcKey> key) {
    if (key) keys.push_back(*key);
  };
  for (const Sent& piece : sent) {
    if (!piece.capability.empty()) {
      names.push_back(piece.capability);
      TerminalInput input;
      input.kind = TerminalInput::Kind::Key;
      input.code = static_cast<std::uint32_t>(names.size() - 1);
      add(hosts::DecodeKey(input, name_of));
      continue;
    }
    hosts::KeyReader reader;
    reader.Feed(piece.bytes);
    while (const std::optional<TerminalInput> input = reader.Next([] { return false; }))
      add(hosts::DecodeKey(*input, name_of));
    EXPECT_TRUE(reader.Empty());
  }
  return keys;
}

// The one key that `sent` makes, or nothing.
std::optional<PcKey> Decode(const std::vector<Sent>& sent) {
  const std::vector<PcKey> keys = DecodeAll(sent);
  if (keys.size() > 1) ADD_FAILURE() << keys.size() << " keys";
  return keys.empty() ? std::nullopt : std::optional<PcKey>(keys.front());
}

// Make codes of scan code set 1 that these tests name.
constexpr std::uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, Space = 0x39;
constexpr std::uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, KeypadMinus = 0x4A, Left = 0x4B,
                       Keypad5 = 0x4C;
constexpr std::uint8_t Right = 0x4D, KeypadPlus = 0x4E, End = 0x4F, Down = 0x50, PgDn = 0x51,
                       Ins = 0x52;
constexpr std::uint8_t Del = 0x53, KeypadStar = 0x37, Slash = 0x35;

TEST(TerminalKeys, SequencesAndKeyCodesGiveThePcKey) {
  struct Case {
    const char* what;
    std::vector<Sent> inputs;
    std::vector<PcKey> keys;
  } cases[] = {
      {"Esc alone", {Ch(0x1B)}, {PcKey{Esc, 0x1B}}},
      {"Enter", {Ch('\r')}, {PcKey{Enter, '\r'}}},
      {"Ctrl+Enter", {Ch('\n')}, {PcKey{Enter, '\n'}}},
      {"keypad Enter", {Code("kent")}, {PcKey{Enter, '\r'}}},
      {"Tab", {Ch('\t')}, {PcKey{Tab, '\t'}}},
      {"Shift+Tab", {Code("kcbt")}, {PcKey{Tab, 0}}},
      {"Backspace as DEL", {Ch(0x7F)}, {PcKey{Backspace, 0x08}}},
      {"Backspace as BS", {Ch(0x08)}, {PcKey{Backspace, 0x08}}},
      {"Backspace key code", {Code("kbs")}, {PcKey{Backspace, 0x08}}},
      {"Space", {Ch(' ')}, {PcKey{Space, ' '}}},
      {"Ctrl+Space", {Ch(0)}, {PcKey{Space, ' '}}},
      {"Up", {Code("kcuu1")}, {PcKey{Up, 0}}},
      {"Down", {Code("kcud1")}, {PcKey{Down, 0}}},
      {"Left", {Code("kcub1")}, {PcKey{Left, 0}}},
      {"Right", {Code("kcuf1")}, {PcKey{Right, 0}}},
      {"PgUp", {Code("kpp")}, {PcKey{PgUp, 0}}},
      {"PgDn", {Code("knp")}, {PcKey{PgDn, 0}}},
      {"Home", {Code("khome")}, {PcKey{Home, 0}}},
      {"End", {Code("kend")}, {PcKey{End, 0}}},
      {"Ins", {Code("kich1")}, {PcKey{Ins, 0}}},
      {"Del", {Code("kdch1")}, {PcKey{Del, 0}}},
      {"Shift+Up", {Code("kri")}, {PcKey{Up, 0}}},
      {"Shift+Right", {Code("kRIT")}, {PcKey{Right, 0}}},
      {"Shift+F1 as F13", {Code("kf13")}, {PcKey{0x3B, 0}}},
      {"Ctrl+F12 as F36", {Code("kf36")}, {PcKey{0x58, 0}}},
      {"Find as Home", {Code("kfnd")}, {PcKey{Home, 0}}},
      {"Select as End", {Code("kslt")}, {PcKey{End, 0}}},
      {"Shift+Down", {Code("kind")}, {PcKey{Down, 0}}},
      {"Shift+Left", {Code("kLFT")}, {PcKey{Left, 0}}},
      {"Shift+PgDn", {Code("kNXT")}, {PcKey{PgDn, 0}}},
      {"F63, the last F-key a description names", {Code("kf63")}, {PcKey{0x3D, 0}}},
      {"no F0", {Code("kf0")}, {}},
      {"no F64", {Code("kf64")}, {}},
      {"no F-key by a name that goes on", {Code("kf1x")}, {}},
      // The keypad by its capabilities, numeric mode (the same ones as the block
      // of six and the arrows) and application mode.
      {"keypad 7", {Code("ka1")}, {PcKey{Home, 0}}},
      {"keypad 9", {Code("ka3")}, {PcKey{PgUp, 0}}},
      {"keypad 5", {Code("kb2")}, {PcKey{Keypad5, 0}}},
      {"keypad 5 as Begin", {Code("kbeg")}, {PcKey{Keypad5, 0}}},
      {"keypad 1", {Code("kc1")}, {PcKey{End, 0}}},
      {"keypad 3", {Code("kc3")}, {PcKey{PgDn, 0}}},
      {"keypad 8 by name", {Code("ka2")}, {PcKey{Up, 0}}},
      {"keypad 4 by name", {Code("kb1")}, {PcKey{Left, 0}}},
      {"keypad 6 by name", {Code("kb3")}, {PcKey{Right, 0}}},
      {"keypad 2 by name", {Code("kc2")}, {PcKey{Down, 0}}},
      {"keypad + by name", {Code("kpADD")}, {PcKey{KeypadPlus, '+'}}},
      {"keypad 0 by name", {Code("kpZRO")}, {PcKey{Ins, 0}}},
      {"Ctrl+Up by name", {Code("kUP5")}, {PcKey{Up, 0}}},
      {"Alt+Del by name", {Code("kDC3")}, {PcKey{Del, 0}}},
      {"unknown extended key", {Code("kxIN")}, {}},
      {"application keypad 0", Chars("\x1bOp"), {PcKey{Ins, 0}}},
      {"application keypad 1", Chars("\x1bOq"), {PcKey{End, 0}}},
      {"application keypad 2", Chars("\x1bOr"), {PcKey{Down, 0}}},
      {"application keypad 3", Chars("\x1bOs"), {PcKey{PgDn, 0}}},
      {"application keypad 4", Chars("\x1bOt"), {PcKey{Left, 0}}},
      {"application keypad 5", Chars("\x1bOu"), {PcKey{Keypad5, 0}}},
      {"application keypad 6", Chars("\x1bOv"), {PcKey{Right, 0}}},
      {"application keypad 7", Chars("\x1bOw"), {PcKey{Home, 0}}},
      {"application keypad 8", Chars("\x1bOx"), {PcKey{Up, 0}}},
      {"application keypad 9", Chars("\x1bOy"), {PcKey{PgUp, 0}}},
      {"application keypad .", Chars("\x1bOn"), {PcKey{Del, 0}}},
      {"application keypad Enter", Chars("\x1bOM"), {PcKey{Enter, '\r'}}},
      {"application keypad *", Chars("\x1bOj"), {PcKey{KeypadStar, '*'}}},
      {"application keypad +", Chars("\x1bOk"), {PcKey{KeypadPlus, '+'}}},
      {"application keypad -", Chars("\x1bOm"), {PcKey{KeypadMinus, '-'}}},
      {"application keypad /", Chars("\x1bOo"), {PcKey{Slash, '/'}}},
      {"application cursor Up", Chars("\x1bOA"), {PcKey{Up, 0}}},
      {"SS3 F1", Chars("\x1bOP"), {PcKey{0x3B, 0}}},
      // Sequences the terminal description may lack.
      {"CSI Up", Chars("\x1b[A"), {PcKey{Up, 0}}},
      {"CSI Ctrl+Left", Chars("\x1b[1;5D"), {PcKey{Left, 0}}},
      {"CSI Home", Chars("\x1b[1~"), {PcKey{Home, 0}}},
      {"CSI End", Chars("\x1b[4~"), {PcKey{End, 0}}},
      {"CSI PgUp", Chars("\x1b[5~"), {PcKey{PgUp, 0}}},
      {"CSI PgDn", Chars("\x1b[6~"), {PcKey{PgDn, 0}}},
      {"CSI Ins", Chars("\x1b[2~"), {PcKey{Ins, 0}}},
      {"CSI Del", Chars("\x1b[3~"), {PcKey{Del, 0}}},
      {"CSI F5", Chars("\x1b[15~"), {PcKey{0x3F, 0}}},
      {"CSI F12", Chars("\x1b[24~"), {PcKey{0x58, 0}}},
      {"CSI keypad 5", Chars("\x1b[E"), {PcKey{Keypad5, 0}}},
      {"CSI Shift+Tab", Chars("\x1b[Z"), {PcKey{Tab, 0}}},
      {"CSI unknown", Chars("\x1b[99x"), {}},
      {"CSI with numbers past any key's",
       Chars("\x1b[99999999999999999999;99999999999999999999~"),
       {}},
      {"CSI Up with a modifier of many digits",
       Chars("\x1b[1;99999999999999999999A"),
       {PcKey{Up, 0}}},
      // Alt: Esc and at once the key.
      {"Alt+x", Chars("\x1bx"), {PcKey{0x2D, 0}}},
      {"Alt+Shift+x", Chars("\x1bX"), {PcKey{0x2D, 0}}},
      {"Alt+1",
       Chars("\x1b"
             "1"),
       {PcKey{0x02, 0}}},
      {"Esc then Ctrl+A at once", Chars("\x1b\x01"), {PcKey{Esc, 0x1B}, PcKey{0x1E, 0x01}}},
      {"Esc twice at once", Chars("\x1b\x1b"), {PcKey{Esc, 0x1B}, PcKey{Esc, 0x1B}}},
      {"Esc then Up at once", Chars("\x1b\x1b[A"), {PcKey{Esc, 0x1B}, PcKey{Up, 0}}},
      {"Alt+O", Chars("\x1bO"), {PcKey{0x18, 0}}},
      {"Alt+[", Chars("\x1b["), {PcKey{0x1A, 0}}},
      {"Esc then a key of the description, at once",
       {Ch(0x1B), Code("kcuu1")},
       {PcKey{Esc, 0x1B}, PcKey{Up, 0}}},
      {"Esc then Enter at once", Chars("\x1b\r"), {PcKey{Esc, 0x1B}, PcKey{Enter, '\r'}}},
      {"Alt+Space", Chars("\x1b "), {PcKey{Space, 0}}},
      // Control characters that name no letter.
      {"Ctrl+\\", {Ch(0x1C)}, {PcKey{0x2B, 0x1C}}},
      {"Ctrl+]", {Ch(0x1D)}, {PcKey{0x1B, 0x1D}}},
      {"Ctrl+6", {Ch(0x1E)}, {PcKey{0x07, 0x1E}}},
      {"Ctrl+-", {Ch(0x1F)}, {PcKey{0x0C, 0x1F}}},
      {"a character no US keyboard types", {Ch(U'é')}, {}},
      {"a key code of no key", {Code("kxyz")}, {}},
      // The terminal's answers, late, are no keys.
      {"a late answer of graphics attributes", Chars("\x1b[?1;0;256S"), {}},
      {"a late cell size", Chars("\x1b[6;16;8t"), {}},
      {"a late picture answer", Chars("\x1b_Gi=31;OK\x1b\\"), {}},
      {"a late mode report", Chars("\x1b[?69;2$y"), {}},
  };
  for (const Case& c : cases) {
    const std::vector<PcKey> keys = DecodeAll(c.inputs);
    ASSERT_EQ(keys.size(), c.keys.size()) << c.what;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].make_code, c.keys[i].make_code) << c.what;
      EXPECT_EQ(keys[i].character, c.keys[i].character) << c.what;
    }
  }
}

// Given a paste of many Escs that arrives at once, each counts as the Esc key.
TEST(TerminalKeys, APasteOfEscsGivesAnEscForEach) {
  const std::vector<PcKey> keys = DecodeAll(Chars(std::string(200000, '\x1b')));
  ASSERT_EQ(keys.size(), 200000u);
  for (const PcKey& key : keys) EXPECT_EQ(key, (PcKey{Esc, 0x1B}));
}

// A terminal that answers after kesh stopped waiting sends its strings among the
// keys (a version report, a picture answer 1.5 s late): they are none, whatever
// comes with them, while Alt with a letter that starts a string, typed alone, is
// still a key.
TEST(TerminalKeys, StringsThatComeLateAreNoKeys) {
  constexpr std::uint8_t P = 0x19, X = 0x2D, G = 0x22;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<PcKey> keys;
  } cases[] = {
      {"xterm's report", "\x1bP>|XTerm(379)\x1b\\", {}},
      {"a report, then a key", "\x1bP>|tmux 3.3a\x1b\\x", {PcKey{X, 'x'}}},
      {"a report cut short", "\x1bP>|XTe", {}},
      {"kitty's picture answer", "\x1b_Gi=31;OK\x1b\\", {}},
      {"a picture answer, then G", "\x1b_Gi=31;OK\x1b\\G", {PcKey{G, 'G'}}},
      {"a colour answer ended by BEL", "\x1b]4;1;rgb:aa/00/00\ax", {PcKey{X, 'x'}}},
      {"Alt+P", "\x1bP", {PcKey{P, 0}}},
      {"Alt+X", "\x1bX", {PcKey{X, 0}}},
      {"Alt+P and Up", "\x1bP\x1b[A", {PcKey{P, 0}, PcKey{Up, 0}}},
      {"Alt+P and Esc", "\x1bP\x1b", {PcKey{P, 0}, PcKey{Esc, 0x1B}}},
      {"the start of a string and what follows it", "\x1bPx", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeAll(Chars(c.bytes)), c.keys);
  }
  // However many come at once, each is a key.
  std::string paste;
  for (int i = 0; i < 50000; ++i) paste += "\x1bP";
  EXPECT_EQ(DecodeAll(Chars(paste)).size(), 50000u);
}

TEST(TerminalKeys, LettersInEitherCaseAndWithCtrlOrAlt) {
  // The make codes of a US keyboard's letters, a to z.
  constexpr std::uint8_t Letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) {
    const char lower = static_cast<char>('a' + i), upper = static_cast<char>('A' + i);
    SCOPED_TRACE(std::string(1, lower));
    EXPECT_EQ(Decode(Chars(std::string(1, lower))),
              (PcKey{Letters[i], static_cast<std::uint8_t>(lower)}));
    EXPECT_EQ(Decode(Chars(std::string(1, upper))),
              (PcKey{Letters[i], static_cast<std::uint8_t>(upper)}));
    EXPECT_EQ(Decode(Chars(std::string("\x1b") + lower)), (PcKey{Letters[i], 0}));
    EXPECT_EQ(Decode(Chars(std::string("\x1b") + upper)), (PcKey{Letters[i], 0}));
    // A terminal sends Ctrl+H, I, J and M as Backspace, Tab and the two line ends.
    const std::uint8_t control = static_cast<std::uint8_t>(i + 1);
    const std::optional<PcKey> ctrl = Decode({Ch(control)});
    switch (lower) {
      case 'h':
        EXPECT_EQ(ctrl, (PcKey{Backspace, 0x08}));
        break;
      case 'i':
        EXPECT_EQ(ctrl, (PcKey{Tab, 0x09}));
        break;
      case 'j':
        EXPECT_EQ(ctrl, (PcKey{Enter, 0x0A}));
        break;
      case 'm':
        EXPECT_EQ(ctrl, (PcKey{Enter, 0x0D}));
        break;
      default:
        EXPECT_EQ(ctrl, (PcKey{Letters[i], control}));
    }
  }
}

TEST(TerminalKeys, EveryPrintableCharacterIsTypedOnTheMainBlock) {
  // Top row, unshifted and shifted, then the rest of the main block's symbols.
  struct Case {
    char ch;
    std::uint8_t make_code;
  } symbols[] = {
      {'1', 0x02}, {'2', 0x03}, {'3', 0x04},  {'4', 0x05}, {'5', 0x06}, {'6', 0x07}, {'7', 0x08},
      {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B},  {'-', 0x0C}, {'=', 0x0D}, {'!', 0x02}, {'@', 0x03},
      {'#', 0x04}, {'$', 0x05}, {'%', 0x06},  {'^', 0x07}, {'&', 0x08}, {'*', 0x09}, {'(', 0x0A},
      {')', 0x0B}, {'_', 0x0C}, {'+', 0x0D},  {'[', 0x1A}, {']', 0x1B}, {'{', 0x1A}, {'}', 0x1B},
      {';', 0x27}, {':', 0x27}, {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29}, {'\\', 0x2B},
      {'|', 0x2B}, {',', 0x33}, {'<', 0x33},  {'.', 0x34}, {'>', 0x34}, {'/', 0x35}, {'?', 0x35},
      {' ', 0x39},
  };
  std::set<char> covered;
  for (const Case& c : symbols) {
    EXPECT_EQ(Decode(Chars(std::string(1, c.ch))),
              (PcKey{c.make_code, static_cast<std::uint8_t>(c.ch)}))
        << c.ch;
    covered.insert(c.ch);
  }
  for (char ch = 'a'; ch <= 'z'; ++ch)
    covered.insert(ch), covered.insert(static_cast<char>(ch - 32));
  for (int ch = 0x20; ch < 0x7F; ++ch)
    EXPECT_TRUE(covered.count(static_cast<char>(ch))) << "untested " << ch;
}

TEST(TerminalKeys, FunctionKeys) {
  constexpr std::uint8_t Makes[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                      0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(Decode({Code("kf" + std::to_string(n))}), (PcKey{Makes[n - 1], 0})) << "F" << n;
  }
}

// The VGA's 16 text colours, DOS order.
struct ColourCase {
  const char* name;
  int nearest;  // xterm 256-colour entry
  int sixteen;  // the terminal's own 16, ANSI order
  int direct;
} const Colours[16] = {
    {"black", 16, 0, 0x000000},        {"blue", 19, 4, 0x0000AA},
    {"green", 34, 2, 0x00AA00},        {"cyan", 37, 6, 0x00AAAA},
    {"red", 124, 1, 0xAA0000},         {"magenta", 127, 5, 0xAA00AA},
    {"brown", 130, 3, 0xAA5500},       {"light grey", 248, 7, 0xAAAAAA},
    {"dark grey", 240, 8, 0x555555},   {"light blue", 63, 12, 0x5555FF},
    {"light green", 83, 10, 0x55FF55}, {"light cyan", 87, 14, 0x55FFFF},
    {"light red", 203, 9, 0xFF5555},   {"light magenta", 207, 13, 0xFF55FF},
    {"yellow", 227, 11, 0xFFFF55},     {"white", 231, 15, 0xFFFFFF},
};

TEST(TerminalColours, EachPaletteShowsTheSixteenColoursInDosOrder) {
  using hosts::Palette;
  for (int dos = 0; dos < 16; ++dos) {
    const ColourCase& c = Colours[dos];
    EXPECT_EQ(hosts::TerminalColour(Palette::Redefined, dos), c.sixteen) << c.name;
    EXPECT_EQ(hosts::TerminalColour(Palette::Nearest, dos), c.nearest) << c.name;
    EXPECT_EQ(hosts::TerminalColour(Palette::Sixteen, dos), c.sixteen) << c.name;
    EXPECT_EQ(hosts::TerminalColour(Palette::Eight, dos), c.sixteen & 7) << c.name;
    EXPECT_EQ(hosts::TerminalColour(Palette::Direct, dos), c.direct) << c.name;
    EXPECT_EQ(hosts::NearestXterm256(c.direct >> 16, (c.direct >> 8) & 0xFF, c.direct & 0xFF),
              c.nearest)
        << c.name;
  }
}

TEST(TerminalColours, EveryAttributeShowsItsOwnForegroundAndBrightBackground) {
  using hosts::Palette;
  for (Palette palette :
       {Palette::Direct, Palette::Redefined, Palette::Nearest, Palette::Sixteen}) {
    std::set<std::pair<int, int>> seen;
    for (int attribute = 0; attribute < 256; ++attribute) {
      const hosts::CellLook look = hosts::LookOf(palette, static_cast<std::uint8_t>(attribute));
      EXPECT_EQ(look.foreground, hosts::TerminalColour(palette, attribute & 15));
      EXPECT_EQ(look.background, hosts::TerminalColour(palette, attribute >> 4))
          << "bit 7 is a bright background";
      EXPECT_FALSE(look.bold || look.reverse);
      seen.insert({look.foreground, look.background});
    }
    EXPECT_EQ(seen.size(), 256u) << "no two attributes look alike";
  }
  // Eight colours: bright foregrounds in bold, the bright backgrounds as their dark
  // ones. A bright colour on its own dark one takes the nearest other of the 8 as the
  // eye sees it (the least CIE 1976 colour difference, worked out apart from this
  // program), in ANSI order.
  constexpr int Instead[8] = {
      7,  // dark grey on black: grey, 33.5 away (cyan 45.7)
      5,  // light blue on blue: magenta, 45.2 (grey 101.2)
      6,  // light green on green: cyan, 89.5 (grey 101.2)
      7,  // light cyan on cyan: grey, 49.6 (green 83.3)
      3,  // light red on red: brown, 41.0 (grey 74.5)
      4,  // light magenta on magenta: blue, 58.8 (grey 97.8)
      2,  // yellow on brown: green, 59.7 (grey 84.4)
      6,  // white on grey: cyan, 52.3 (brown 83.1)
  };
  for (int attribute = 0; attribute < 256; ++attribute) {
    SCOPED_TRACE(attribute);
    const hosts::CellLook look =
        hosts::LookOf(Palette::Eight, static_cast<std::uint8_t>(attribute));
    const int foreground = attribute & 15, background = attribute >> 4;
    const bool vanishes = (foreground & 7) == (background & 7) && foreground != background;
    if (!vanishes) {
      EXPECT_EQ(look.foreground, Colours[attribute & 7].sixteen);
    } else if (foreground >= 8) {
      EXPECT_EQ(look.foreground, Instead[foreground & 7]);
    }
    if (foreground != background) {
      EXPECT_NE(look.foreground, look.background) << "readable";
    }
    EXPECT_EQ(look.background, Colours[(attribute >> 4) & 7].sixteen);
    EXPECT_EQ(look.bold, (attribute & 8) != 0);
  }
  // No colour at all: bold for the bright foregrounds, reverse video for any
  // background but black.
  for (int attribute = 0; attribute < 256; ++attribute) {
    const hosts::CellLook look =
        hosts::LookOf(Palette::Monochrome, static_cast<std::uint8_t>(attribute));
    EXPECT_EQ(look, (hosts::CellLook{-1, -1, (attribute & 8) != 0, (attribute >> 4) != 0}))
        << attribute;
  }
  // No colour by the user's wish: the same, but reverse video only for a blue
  // background, the menu's selection (19h to 1Dh); not for the bar (38h) or the logo.
  for (int attribute = 0; attribute < 256; ++attribute) {
    const hosts::CellLook look =
        hosts::LookOf(Palette::NoColour, static_cast<std::uint8_t>(attribute));
    EXPECT_EQ(look, (hosts::CellLook{-1, -1, (attribute & 8) != 0, (attribute >> 4) == 1}))
        << attribute;
    // With --contrast too there is no colour to raise: the look stays.
    EXPECT_EQ(hosts::ReadableLookOf(Palette::NoColour, static_cast<std::uint8_t>(attribute)), look)
        << attribute;
  }
}

TEST(TerminalColours, PaletteFollowsWhatTheTerminalCanDo) {
  using hosts::Palette;
  struct Case {
    hosts::ColourAbilities abilities;
    Palette palette;
  } cases[] = {
      {{0x1000000, false, true}, Palette::Direct}, {{256, true, false}, Palette::Redefined},
      {{256, false, false}, Palette::Nearest},     {{88, false, false}, Palette::Sixteen},
      {{16, true, false}, Palette::Sixteen},       {{8, true, false}, Palette::Eight},
      {{8, false, false}, Palette::Eight},         {{0, false, false}, Palette::Monochrome},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::ChoosePalette(c.abilities), c.palette) << c.abilities.colours;
  }
}

TEST(TerminalColours, RedefinedComponentsComeBackExactly) {
  // A terminal turns initc's 0-1000 back into 0-255 as value * 255 / 1000.
  for (int component = 0; component < 256; ++component) {
    const int value = hosts::PaletteComponent(static_cast<std::uint8_t>(component));
    EXPECT_LE(value, 1000);
    EXPECT_EQ(value * 255 / 1000, component) << component;
  }
}

}  // namespace
