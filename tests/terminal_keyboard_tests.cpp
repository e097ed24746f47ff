// The keyboard protocol's reports as a PC keyboard's make and break codes. The
// sequences are as the protocol's documentation gives them and as kitty 0.26.5
// sent them for real keys; the codes are those of scan code set 1.
#include <gtest/gtest.h>

#include "hosts/terminal/kitty_keyboard.h"

namespace {

using hosts::KeyboardEvent;
using hosts::KeyboardReader;
using Kind = KeyboardEvent::Kind;

// Runs the bytes through one new reader, so nothing held or half read carries over from another
// call. A piece of 0 means all the bytes in a single Feed.
std::vector<KeyboardEvent> Read(const std::string& bytes, std::size_t piece = 0) {
  KeyboardReader reader;
  std::vector<KeyboardEvent> events;
  // Empty input leaves the step at 0, which is harmless only because the loop below then never
  // runs.
  if (piece == 0) piece = bytes.size();
  // substr cuts the last piece to what is left: the five bytes of "\x1b[97u" in pieces of 4 go in
  // as "\x1b[97" and then "u".
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    reader.Feed(std::string_view(bytes).substr(at, piece), &events);
  // Nothing is flushed after the last piece, so an expected event has to come out of Feed itself.
  return events;
}

// The character is 0 for a key that types nothing, such as Shift; Ctrl+C still carries 0x03.
KeyboardEvent Press(std::uint8_t make, std::uint8_t character) {
  return {Kind::Press, make, character};
}
// Holds the make code unchanged: the kind marks the release, not a set high bit. The character is
// 0 even for a key that typed one.
KeyboardEvent Release(std::uint8_t make) {
  return {Kind::Release, make, 0};
}

// The number after the semicolon is one more than the sum of the modifier bits: 2 is Shift (1), 5
// Ctrl (4), 65 Caps Lock (64), 129 Num Lock (128). After its colon, 2 marks a repeat and 3 a
// release. In 97:65:113 the last code is the key's place on the US layout, hence Q's 0x10.
TEST(KeyboardProtocol, KeysBecomeMakeAndBreakCodes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<KeyboardEvent> events;
  } cases[] = {
      {"a, pressed and let go", "\x1b[97u\x1b[97;1:3u", {Press(0x1E, 'a'), Release(0x1E)}},
      {"Shift+A",
       "\x1b[57441u\x1b[97:65;2u\x1b[97;2:3u\x1b[57441;2:3u",
       {Press(0x2A, 0), Press(0x1E, 'A'), Release(0x1E), Release(0x2A)}},
      {"Caps Lock on: A", "\x1b[97;65u", {Press(0x1E, 'A')}},
      {"Esc", "\x1b[27u\x1b[27;1:3u", {Press(0x01, 0x1B), Release(0x01)}},
      {"Enter", "\x1b[13u", {Press(0x1C, '\r')}},
      {"Space", "\x1b[32u", {Press(0x39, ' ')}},
      {"Tab, Backspace", "\x1b[9u\x1b[127u", {Press(0x0F, '\t'), Press(0x0E, 0x08)}},
      {"digits and punctuation",
       "\x1b[49u\x1b[61u\x1b[47u\x1b[96u",
       {Press(0x02, '1'), Press(0x0D, '='), Press(0x35, '/'), Press(0x29, '`')}},
      {"Ctrl+C", "\x1b[57442u\x1b[99;5u", {Press(0x1D, 0), Press(0x2E, 0x03)}},
      {"Alt+X", "\x1b[120;3u", {Press(0x2D, 0)}},
      {"the arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[1;1:3A",
       {Press(0x48, 0), Press(0x50, 0), Press(0x4D, 0), Press(0x4B, 0), Release(0x48)}},
      {"Home, End, PgUp, PgDn, Ins, Del",
       "\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
       {Press(0x47, 0), Press(0x4F, 0), Press(0x49, 0), Press(0x51, 0), Press(0x52, 0),
        Press(0x53, 0)}},
      {"F1, F3, F5, F12",
       "\x1b[P\x1b[R\x1b[15~\x1b[24~",
       {Press(0x3B, 0), Press(0x3D, 0), Press(0x3F, 0), Press(0x58, 0)}},
      {"keypad 8 and 5 with Num Lock",
       "\x1b[57407;129u\x1b[57404;129u",
       {Press(0x48, '8'), Press(0x4C, '5')}},
      {"keypad 8 and 5 without", "\x1b[57419u\x1b[57427u", {Press(0x48, 0), Press(0x4C, 0)}},
      {"keypad 1 3 7 9",
       "\x1b[57424u\x1b[57422u\x1b[57423u\x1b[57421u",
       {Press(0x4F, 0), Press(0x51, 0), Press(0x47, 0), Press(0x49, 0)}},
      {"keypad + - * / Enter",
       "\x1b[57413u\x1b[57412u\x1b[57411u\x1b[57410u\x1b[57414u",
       {Press(0x4E, '+'), Press(0x4A, '-'), Press(0x37, '*'), Press(0x35, '/'), Press(0x1C, '\r')}},
      {"a held key repeats its make code",
       "\x1b[57405;129u\x1b[57405;129:2u\x1b[57405;129:3u",
       {Press(0x4D, '6'), Press(0x4D, '6'), Release(0x4D)}},
      {"the key where the US layout has Q, on a layout where it types A",
       "\x1b[97:65:113;2u",
       {Press(0x10, 'Q')}},
      {"the locks and the right-hand modifiers",
       "\x1b[57360u\x1b[57358u\x1b[57447u\x1b[57449u",
       {Press(0x45, 0), Press(0x3A, 0), Press(0x36, 0), Press(0x38, 0)}},
      {"a release with no press before it", "\x1b[97;1:3u", {}},
      {"answers that are no keys", "\x1b[?15u\x1b_Gi=1302;OK\x1b\\\x1b[I\x1b[6;18;9t", {}},
      {"the answer to a device attributes question", "\x1b[?62;c", {{Kind::Acknowledged}}},
      {"keys the PC has not", "\x1b[57444u\x1b[57428u\x1b[233u", {}},
      {"pasted text",
       "Hi\r",
       {Press(0x23, 'H'), Release(0x23), Press(0x17, 'i'), Release(0x17), Press(0x1C, '\r'),
        Release(0x1C)}},
      {"Ctrl+Z asks for a stop",
       "\x1b[57442u\x1b[122;5u\x1b[122;5:3u",
       {Press(0x1D, 0), {Kind::Suspend}}},
  };
  for (const Case& c : cases) {
    // Pieces of 1 split a sequence at every byte and pieces of 4 at shifting places. The expected
    // events stay the same, so the reader must keep an unfinished sequence between Feeds.
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
      SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
      // Compares order and count too, so a stray event fails the cases that expect none.
      EXPECT_EQ(Read(c.bytes, piece), c.events);
    }
  }
}

TEST(KeyboardProtocol, KeysHeldWhenTheFocusGoesAreLetGo) {
  // Focus goes at "\x1b[O": keypad Up and Space are released in the order they were pressed. The
  // a, already up, gets no second release, nor does Space when its own report comes late.
  EXPECT_EQ(Read("\x1b[57419u\x1b[32u\x1b[97u\x1b[97;1:3u\x1b[O\x1b[32;1:3u"),
            (std::vector<KeyboardEvent>{Press(0x48, 0), Press(0x39, ' '), Press(0x1E, 'a'),
                                        Release(0x1E), Release(0x48), Release(0x39)}));
}

TEST(KeyboardProtocol, IsPushedAndPoppedWithFocusReports) {
  // 15 is 1 + 2 + 4 + 8, and the 2 asks for the repeats and releases read above. Mode 1004 brings
  // the focus reports.
  EXPECT_EQ(hosts::KeyboardProtocolOn(), "\x1b[>15u\x1b[?1004h");
  // Undoes the two in reverse order; the pop brings back whatever flags were set before the push.
  EXPECT_EQ(hosts::KeyboardProtocolOff(), "\x1b[?1004l\x1b[<u");
}

}  // namespace
