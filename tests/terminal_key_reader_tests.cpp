// The terminal's bytes read as inputs: characters from UTF-8, the description's key
// sequences, mouse reports, and what is held while a sequence may still go on.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "hosts/terminal/key_reader.h"

namespace {

using hosts::KeyReader;
using hosts::KeySequence;
using hosts::MouseReport;

// A few sequences as xterm's description gives them.
std::vector<KeySequence> XtermKeys() {
  // The position in this list is the key's code, which KeyCodesNameTheirCapability checks (0 is
  // kcuu1, 5 is kUP5), so a new sequence belongs where it shifts none of those. The 8-bit sequence
  // is written as two literals because a hex escape takes every hex digit after it, and D would be
  // one. The last entry starts with a printable character, and the tests expect it to be refused.
  return {{"\x1b[A", "kcuu1"},
          {"\x1b[B", "kcud1"},
          {"\x1bOP", "kf1"},
          {"\x1b[2~", "kich1"},
          {"\x1b[2;5~", "kIC5"},
          {"\x1b[1;5A", "kUP5"},
          {"\x7f", "kbs"},
          {"\x9b"
           "D",
           "kcub1"},
          {"a", "kprintable"}};
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when one is added.
const char* WhatName(MouseReport::What what) {
  switch (what) {
    case MouseReport::What::Left:
      return "left";
    case MouseReport::What::Middle:
      return "middle";
    case MouseReport::What::Right:
      return "right";
    case MouseReport::What::WheelUp:
      return "wheel up";
    case MouseReport::What::WheelDown:
      return "wheel down";
    // Breaks out to the shared return, which also gives a value outside the enumeration a name.
    case MouseReport::What::Other:
      break;
  }
  return "other";
}

// Inputs are kept as text so that a whole run compares with one EXPECT_EQ and a mismatch prints
// readably.
struct Reading {
  std::vector<std::string> inputs;  // "ch:41", "key:kcuu1", "mouse:left 4,9"
  int waits = 0;                    // the waits for more that found nothing
};

// Reads all that `arrivals` bring: the first at once, each of the others when the
// reader waits for more.
Reading ReadAll(KeyReader& reader, std::vector<std::string> arrivals) {
  // `arrivals` must hold at least one string: both begin() + 1 and front() are undefined on an
  // empty vector.
  std::deque<std::string> later(arrivals.begin() + 1, arrivals.end());
  reader.Take(arrivals.front());
  Reading reading;
  // Handed to Next, which calls it when the bytes held could still grow into something longer.
  // True means that more bytes were taken and reading can go on; false stands for a wait that
  // timed out, and only that is counted.
  auto more = [&] {
    if (later.empty()) {
      ++reading.waits;
      return false;
    }
    reader.Take(later.front());
    later.pop_front();
    return true;
  };
  for (;;) {
    const std::optional<hosts::TerminalInput> input = reader.Next(more);
    // No input ends the loop only when no arrival is left. Feeding the next arrival from here does
    // not touch `waits`, so the count stays that of unfinished sequences.
    if (!input) {
      if (later.empty()) break;
      // Nothing held: the next arrival is read as it comes.
      reader.Take(later.front());
      later.pop_front();
      continue;
    }
    char text[64];
    // `value` has two meanings: a code point when key_code is false, otherwise a key's code or
    // MouseCode. MouseCode has to be tested before KeyName is asked, since it has no name.
    if (!input->key_code) {
      std::snprintf(text, sizeof text, "ch:%X", input->value);
    } else if (input->value == KeyReader::MouseCode) {
      // Mouse() is read straight after the Next that returned MouseCode, before another report can
      // take its place.
      const MouseReport& report = reader.Mouse();
      // Rows and columns count from 0 and the row comes first, while the terminal sends the column
      // first and counts from 1: "0;10;5M" becomes "left 4,9".
      std::snprintf(text, sizeof text, "mouse:%s %d,%d", WhatName(report.what), report.row,
                    report.column);
    } else {
      std::snprintf(text, sizeof text, "key:%s", reader.KeyName(input->value).c_str());
    }
    reading.inputs.push_back(text);
  }
  return reading;
}

// Each case checks the inputs and also whether the reader had to wait. A wait is expected only
// where the bytes could still become something: E2 82 may yet be a character, so it costs one,
// while E0 80 can start no valid character and costs none. Unfinished key sequences come out as
// characters, but unfinished mouse reports are dropped whole. In the older reports the button is
// sent plus 32 and each coordinate plus 33, so char(33 + 9) is column 9.
TEST(TerminalKeyReader, BytesBecomeCharactersKeysAndMouseReports) {
  struct Case {
    const char* what;
    std::vector<std::string> arrivals;
    std::vector<std::string> inputs;
    // Expected count of waits that brought nothing; an arrival that completes a sequence is not
    // one of them.
    int waits;
    // Being last and defaulted, it can be left out by the cases that have no mouse reports.
    const char* mouse_prefix = "";
  } cases[] = {
      {"a letter", {"q"}, {"ch:71"}, 0},
      {"two bytes of UTF-8", {"\xc3\xa9"}, {"ch:E9"}, 0},
      {"three bytes", {"\xe2\x82\xac"}, {"ch:20AC"}, 0},
      {"four bytes", {"\xf0\x9f\x98\x80"}, {"ch:1F600"}, 0},
      {"a character in two arrivals", {"\xe2", "\x82\xac"}, {"ch:20AC"}, 0},
      {"a character cut short", {"\xe2\x82"}, {"ch:E2", "ch:82"}, 1},
      {"a character cut by another", {"\xe2\x82q"}, {"ch:E2", "ch:82", "ch:71"}, 0},
      {"a byte that starts none", {"\xff\x80"}, {"ch:FF", "ch:80"}, 0},
      // A character has one form: another, or a surrogate, or one past U+10FFFF, is
      // read as its bytes, and its start is not waited on.
      {"a second form of a letter", {"\xc1\x81"}, {"ch:C1", "ch:81"}, 0},
      {"a second form of Esc", {"\xc0\x9b[A"}, {"ch:C0", "ch:9B", "ch:5B", "ch:41"}, 0},
      {"a longer second form", {"\xe0\x81\x81"}, {"ch:E0", "ch:81", "ch:81"}, 0},
      {"the start of a second form", {"\xe0\x80"}, {"ch:E0", "ch:80"}, 0},
      {"the longest second form", {"\xf0\x80\x81\x81"}, {"ch:F0", "ch:80", "ch:81", "ch:81"}, 0},
      {"a surrogate", {"\xed\xa0\x80"}, {"ch:ED", "ch:A0", "ch:80"}, 0},
      {"the last character", {"\xf4\x8f\xbf\xbf"}, {"ch:10FFFF"}, 0},
      {"past the last", {"\xf4\x90\x80\x80"}, {"ch:F4", "ch:90", "ch:80", "ch:80"}, 0},
      {"a start past the last", {"\xf5\x80\x80\x80"}, {"ch:F5", "ch:80", "ch:80", "ch:80"}, 0},
      {"a key", {"\x1b[A"}, {"key:kcuu1"}, 0},
      {"keys back to back", {"\x1b[A\x1b[B"}, {"key:kcuu1", "key:kcud1"}, 0},
      {"the longer of two sequences", {"\x1b[2;5~"}, {"key:kIC5"}, 0},
      {"the shorter one, then a letter", {"\x1b[2~q"}, {"key:kich1", "ch:71"}, 0},
      {"a key in three arrivals", {"\x1b", "[1;", "5A"}, {"key:kUP5"}, 0},
      {"a one-byte sequence", {"\x7f"}, {"key:kbs"}, 0},
      {"a key of a terminal in its 8-bit mode",
       {"\x9b"
        "D"},
       {"key:kcub1"},
       0},
      {"a character whose last byte is that key's first",
       {"\xce\x9b"
        "D"},
       {"ch:39B", "ch:44"},
       0},
      {"a sequence that starts printable is no key", {"a"}, {"ch:61"}, 0},
      {"Esc alone, after the wait", {"\x1b"}, {"ch:1B"}, 1},
      {"Esc and a letter at once, no wait", {"\x1bq"}, {"ch:1B", "ch:71"}, 0},
      {"the start of a key that never ends", {"\x1b[1;"}, {"ch:1B", "ch:5B", "ch:31", "ch:3B"}, 1},
      {"an unknown sequence, byte by byte", {"\x1b[9z"}, {"ch:1B", "ch:5B", "ch:39", "ch:7A"}, 0},
      {"a press", {"\x1b[<0;10;5M"}, {"mouse:left 4,9"}, 0, "\x1b[<"},
      {"the middle and right buttons",
       {"\x1b[<1;1;1M\x1b[<2;80;25M"},
       {"mouse:middle 0,0", "mouse:right 24,79"},
       0,
       "\x1b[<"},
      {"a press with Ctrl held", {"\x1b[<16;3;2M"}, {"mouse:left 1,2"}, 0, "\x1b[<"},
      {"the wheel",
       {"\x1b[<64;5;5M\x1b[<65;5;5M"},
       {"mouse:wheel up 4,4", "mouse:wheel down 4,4"},
       0,
       "\x1b[<"},
      {"a release is passed over", {"\x1b[<0;10;5mq"}, {"ch:71"}, 0, "\x1b[<"},
      {"a motion is passed over", {"\x1b[<32;10;5Mq"}, {"ch:71"}, 0, "\x1b[<"},
      {"the buttons past the wheel's are passed over",
       {"\x1b[<128;10;5M\x1b[<130;10;5M\x1b[<256;10;5Mq"},
       {"ch:71"},
       0,
       "\x1b[<"},
      {"a report in two arrivals", {"\x1b[<0;1", "0;5M"}, {"mouse:left 4,9"}, 0, "\x1b[<"},
      {"a report of two numbers is passed over", {"\x1b[<0;10Mq"}, {"ch:71"}, 0, "\x1b[<"},
      {"a report cut by a key", {"\x1b[<0;10\x1b[A"}, {"key:kcuu1"}, 0, "\x1b[<"},
      {"a report that never ends", {"\x1b[<0;10"}, {}, 1, "\x1b[<"},
      {"keys still read beside reports", {"\x1b[A"}, {"key:kcuu1"}, 0, "\x1b[<"},
      {"an older report",
       {std::string("\x1b[M") + char(32) + char(33 + 9) + char(33 + 4)},
       {"mouse:left 4,9"},
       0,
       "\x1b[M"},
      {"an older release is passed over",
       {std::string("\x1b[M") + char(32 + 3) + char(33) + char(33) + "q"},
       {"ch:71"},
       0,
       "\x1b[M"},
      {"the older wheel",
       {std::string("\x1b[M") + char(32 + 65) + char(33) + char(33)},
       {"mouse:wheel down 0,0"},
       0,
       "\x1b[M"},
      {"an older report cut short", {"\x1b[M!"}, {}, 1, "\x1b[M"},
      {"an older press of a button past the wheel's is passed over",
       {std::string("\x1b[M") + char(32 + 129) + char(33) + char(33) + "q"},
       {"ch:71"},
       0,
       "\x1b[M"},
  };
  for (const Case& c : cases) {
    // A fresh reader for each case, so bytes held by one cannot leak into the next.
    KeyReader reader;
    reader.Learn(XtermKeys());
    reader.ReadMouse(c.mouse_prefix);
    const Reading reading = ReadAll(reader, c.arrivals);
    EXPECT_EQ(reading.inputs, c.inputs) << c.what;
    EXPECT_EQ(reading.waits, c.waits) << c.what;
  }
}

// With no sequences learnt, Esc begins nothing, so even the Esc at the very end is given at once.
// After Learn the same lone Esc costs one wait, as the table above has it.
TEST(TerminalKeyReader, WithoutKeysEveryByteIsReadAtOnce) {
  KeyReader reader;
  const Reading reading = ReadAll(reader, {"\x1b[A\x1b"});
  EXPECT_EQ(reading.inputs, (std::vector<std::string>{"ch:1B", "ch:5B", "ch:41", "ch:1B"}));
  EXPECT_EQ(reading.waits, 0);
}

// Unread puts its bytes in front of all that is held, so the last call is read first. The buffer
// goes from "q" to "[Aq", then to w, Esc, "[Aq", and ReadAll adds "e" at the end. The Esc from one
// call and the "[A" from the other must join into a single key.
TEST(TerminalKeyReader, BytesUnreadComeBeforeThoseHeld) {
  KeyReader reader;
  reader.Learn(XtermKeys());
  reader.Take("q");
  reader.Unread("[A");
  reader.Unread("w\x1b");
  const Reading reading = ReadAll(reader, {"e"});
  EXPECT_EQ(reading.inputs, (std::vector<std::string>{"ch:77", "key:kcuu1", "ch:71", "ch:65"}));
}

TEST(TerminalKeyReader, ALongPasteComesInOrder) {
  // Long enough that what was read is let go of on the way.
  std::string paste;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    // True for 0, 997 and so on up to 19940, which puts 21 keys among the letters.
    if (i % 997 == 0) {
      paste += "\x1b[B";
      expected.push_back("key:kcud1");
    } else {
      paste += static_cast<char>('a' + i % 26);
      char text[16];
      // The letters are all ASCII, so the char promotes to a positive int and prints as two hex
      // digits; a negative one would print as eight.
      std::snprintf(text, sizeof text, "ch:%X", paste.back());
      expected.push_back(text);
    }
  }
  KeyReader reader;
  reader.Learn(XtermKeys());
  // Half now, half later, the cut in the middle of a key.
  const std::size_t cut = paste.find("\x1b[B", paste.size() / 2) + 1;
  // The cut falls one byte past the start of a key, so the first half ends in a lone Esc. The
  // reader must hold it and ask for more instead of giving it as a character.
  const Reading reading = ReadAll(reader, {paste.substr(0, cut), paste.substr(cut)});
  EXPECT_EQ(reading.inputs, expected);
  // Nothing may stay behind once every input has been given, even after the buffer has been
  // trimmed on the way.
  EXPECT_TRUE(reader.Empty());
}

// A code is the sequence's index in the list given to Learn. A code that names no learnt key gives
// an empty string, and so does MouseCode.
TEST(TerminalKeyReader, KeyCodesNameTheirCapability) {
  KeyReader reader;
  reader.Learn(XtermKeys());
  EXPECT_EQ(reader.KeyName(0), "kcuu1");
  EXPECT_EQ(reader.KeyName(5), "kUP5");
  EXPECT_EQ(reader.KeyName(7), "kcub1");
  // The printable one was never learnt.
  EXPECT_EQ(reader.KeyName(8), "");
  EXPECT_EQ(reader.KeyName(KeyReader::MouseCode), "");
}

}  // namespace
