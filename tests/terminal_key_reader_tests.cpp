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
  // The order matters: KeyCodesNameTheirCapability asks for names by position in this list, so a
  // row put in the middle shifts the codes it expects. "\x9b" and "D" are two literals because a
  // hex escape takes in all hex digits that follow, and D is one.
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
    // Leaves the switch for the return below, which also answers for a value outside the
    // enumeration.
    case MouseReport::What::Other:
      break;
  }
  return "other";
}

struct Reading {
  // "ch:41", "key:kcuu1", "mouse:left 4,9", and the sequences no key names: "esc:q"
  // (Esc and a character), "ss3:P", "csi:[9z" (its bytes after the Esc).
  std::vector<std::string> inputs;
  int waits = 0;  // the waits for more that found nothing
};

// Two switches in turn: the first goes by the kind of input, and a Sequence falls out of it to the
// second, which goes by the kind of token. The reader has to be the one that gave the input, since
// key names and the mouse report are asked of it; ReadAll calls this before the next Next, while
// the report is still this input's.
std::string Described(const KeyReader& reader, const hosts::TerminalInput& input) {
  using Kind = hosts::TerminalInput::Kind;
  using Token = hosts::Token;
  // The longest text is a wheel down report: 17 characters before the numbers, at most 11 for each
  // 32-bit number and one comma, 41 bytes with the closing zero.
  char text[64];
  switch (input.kind) {
    case Kind::Character:
      // No padding and capital digits, so a carriage return is "ch:D" and the tables must write it
      // that way.
      std::snprintf(text, sizeof text, "ch:%X", static_cast<unsigned>(input.token.character));
      return text;
    case Kind::Key:
      return "key:" + reader.KeyName(input.code);
    case Kind::Mouse: {
      const MouseReport& report = reader.Mouse();
      std::snprintf(text, sizeof text, "mouse:%s %d,%d", WhatName(report.what), report.row,
                    report.column);
      return text;
    }
    case Kind::Sequence:
      break;
  }
  switch (input.token.kind) {
    case Token::Kind::Escape:
      // The character is cut to one byte, not written as UTF-8: Esc and U+00E9 give "esc:\xe9".
      // Characters past U+00FF would lose their upper bits here.
      return "esc:" + std::string(1, static_cast<char>(input.token.character));
    case Token::Kind::Ss3:
      return "ss3:" + std::string(1, static_cast<char>(input.token.character));
    case Token::Kind::Csi:
      // Drops the leading Esc, so that "\x1b[9z" is told as "csi:[9z".
      return "csi:" + std::string(input.token.bytes.substr(1));
    default:
      return "other";
  }
}

// Reads all that `arrivals` bring: the first at once, each of the others when the
// reader waits for more; an empty one is a wait in which nothing came.
Reading ReadAll(KeyReader& reader, std::vector<std::string> arrivals) {
  // Needs at least one arrival: with an empty list, begin() + 1 and front() would both be
  // undefined.
  std::deque<std::string> later(arrivals.begin() + 1, arrivals.end());
  reader.Feed(arrivals.front());
  Reading reading;
  // What the reader calls when the bytes it holds may still go on. True means that more was fed,
  // false that the wait ran out. Once the list is used up every wait runs out, so a lone "\x1b"
  // costs one wait and then comes as "ch:1B".
  auto more = [&] {
    if (later.empty() || later.front().empty()) {
      // An empty arrival stands for one wait, so it is taken off here; left in place it would hold
      // back all that comes after it.
      if (!later.empty()) later.pop_front();
      ++reading.waits;
      return false;
    }
    // Fed from inside Next, before true is returned, so that the reader finds the new bytes when
    // it looks again.
    reader.Feed(later.front());
    later.pop_front();
    return true;
  };
  for (;;) {
    // With nothing held, Next is expected to return without calling more: "q" has 0 waits in the
    // table, though a last Next finds no input.
    const std::optional<hosts::TerminalInput> input = reader.Next(more);
    // No input does not mean the end. After {"\x1b_Gi=31;", "", "OK\x1b\\q"} has waited once, Next
    // gives nothing, the last part is fed below, and the string's end is dropped with its start,
    // leaving "ch:71".
    if (!input) {
      if (later.empty()) break;
      // Nothing held: the next arrival is read as it comes.
      reader.Feed(later.front());
      later.pop_front();
      continue;
    }
    reading.inputs.push_back(Described(reader, *input));
  }
  return reading;
}

// The rows check both what is read and what is passed over; the latter shows as an input missing
// from the list. A string with some content is dropped even when a key cuts it, so "\x1bPq\x1b[A"
// gives the key alone, while "\x1bP\x1b[A" has no content and gives "esc:P" first.
TEST(TerminalKeyReader, BytesBecomeCharactersKeysAndMouseReports) {
  struct Case {
    const char* what;
    // The split into arrivals is part of the case: "\xe2" and then "\x82\xac" must still make
    // U+20AC, as 0x2000 + 0x80 + 0x2C.
    std::vector<std::string> arrivals;
    // Bytes that form no character give one FFFD apiece, so "\xe2\x82" cut short is two of them.
    std::vector<std::string> inputs;
    // Zero where the bytes settle the matter by themselves. "\xe0\x80" is not waited on, because
    // no valid character starts so, while "\xe2\x82" could go on and costs one wait.
    int waits;
    // Picks the form of report. After "\x1b[<" come decimal button, column and row, counted from
    // 1, so 0;10;5 is row 4, column 9. After "\x1b[M" come three bytes: 32 plus the button, then
    // 33 plus column and row counted from 0. It stands last with a default so that rows without
    // reports can leave it out.
    const char* mouse_prefix = "";
  } cases[] = {
      {"a letter", {"q"}, {"ch:71"}, 0},
      {"two bytes of UTF-8", {"\xc3\xa9"}, {"ch:E9"}, 0},
      {"three bytes", {"\xe2\x82\xac"}, {"ch:20AC"}, 0},
      {"four bytes", {"\xf0\x9f\x98\x80"}, {"ch:1F600"}, 0},
      {"a character in two arrivals", {"\xe2", "\x82\xac"}, {"ch:20AC"}, 0},
      {"a character cut short", {"\xe2\x82"}, {"ch:FFFD", "ch:FFFD"}, 1},
      {"a character cut by another", {"\xe2\x82q"}, {"ch:FFFD", "ch:FFFD", "ch:71"}, 0},
      {"a byte that starts none", {"\xff\x80"}, {"ch:FFFD", "ch:FFFD"}, 0},
      // A character has one form: another, or a surrogate, or one past U+10FFFF, is
      // read as its bytes, and its start is not waited on.
      {"a second form of a letter", {"\xc1\x81"}, {"ch:FFFD", "ch:FFFD"}, 0},
      {"a second form of Esc", {"\xc0\x9b[A"}, {"ch:FFFD", "ch:FFFD", "ch:5B", "ch:41"}, 0},
      {"a longer second form", {"\xe0\x81\x81"}, {"ch:FFFD", "ch:FFFD", "ch:FFFD"}, 0},
      {"the start of a second form", {"\xe0\x80"}, {"ch:FFFD", "ch:FFFD"}, 0},
      {"the longest second form",
       {"\xf0\x80\x81\x81"},
       {"ch:FFFD", "ch:FFFD", "ch:FFFD", "ch:FFFD"},
       0},
      {"a surrogate", {"\xed\xa0\x80"}, {"ch:FFFD", "ch:FFFD", "ch:FFFD"}, 0},
      {"the last character", {"\xf4\x8f\xbf\xbf"}, {"ch:10FFFF"}, 0},
      {"past the last", {"\xf4\x90\x80\x80"}, {"ch:FFFD", "ch:FFFD", "ch:FFFD", "ch:FFFD"}, 0},
      {"a start past the last",
       {"\xf5\x80\x80\x80"},
       {"ch:FFFD", "ch:FFFD", "ch:FFFD", "ch:FFFD"},
       0},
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
      {"Esc and a letter at once, no wait", {"\x1bq"}, {"esc:q"}, 0},
      {"Esc and Esc", {"\x1b\x1b"}, {"ch:1B", "ch:1B"}, 1},
      {"Esc and a control", {"\x1b\r"}, {"ch:1B", "ch:D"}, 0},
      {"Esc and a character of UTF-8", {"\x1b\xc3\xa9"}, {"esc:\xe9"}, 0},
      {"Esc [ alone, after the wait", {"\x1b["}, {"esc:["}, 1},
      {"Esc O alone", {"\x1bO"}, {"esc:O"}, 1},
      {"a single shift", {"\x1bOq"}, {"ss3:q"}, 0},
      {"the start of a key that never ends", {"\x1b[1;"}, {"csi:[1;"}, 1},
      {"an unknown sequence, whole", {"\x1b[9z"}, {"csi:[9z"}, 0},
      {"a sequence cut by a key", {"\x1b[9\x1b[A"}, {"csi:[9", "key:kcuu1"}, 0},
      // Strings the terminal sends (answers that came late) are no input, whenever
      // their parts come.
      {"a picture answer", {"\x1b_Gi=31;OK\x1b\\q"}, {"ch:71"}, 0},
      {"a version report", {"\x1bP>|XTerm(379)\x1b\\"}, {}, 0},
      {"a colour report ended by BEL", {"\x1b]11;rgb:0/0/0\aq"}, {"ch:71"}, 0},
      {"a privacy message and a start of string", {"\x1b^x\x1b\\\x1bXy\x1b\\q"}, {"ch:71"}, 0},
      {"a string in two parts", {"\x1b_Gi=31;", "OK\x1b\\q"}, {"ch:71"}, 0},
      {"a string in two parts, the second long after",
       {"\x1b_Gi=31;", "", "OK\x1b\\q"},
       {"ch:71"},
       1},
      {"a string cut between Esc and backslash", {"\x1bP>|kitty\x1b", "", "\\q"}, {"ch:71"}, 1},
      {"a string called off by CAN", {"\x1b_Gi=31\x18q"}, {"ch:71"}, 0},
      {"a string that never ends", {"\x1b_Gi=31;OK"}, {}, 1},
      {"a string held through three waits",
       {"\x1b_G", "", "i=", "", "31;", "", "OK\x1b\\q"},
       {"ch:71"},
       3},
      {"what only looked like a string's start, given up at the fourth wait",
       {"\x1bPx", "", "q", "", "w", "", "e", "", "r"},
       {"ch:72"},
       4},
      {"a string left unfinished by a key", {"\x1bPq\x1b[A"}, {"key:kcuu1"}, 0},
      {"Alt and a letter that starts strings", {"\x1bP"}, {"esc:P"}, 1},
      {"Alt+P, then a key at once", {"\x1bP\x1b[A"}, {"esc:P", "key:kcuu1"}, 0},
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
    // A new reader for each row, since bytes or a half-read string held from one row would change
    // the next. Keys and mouse prefix are set before ReadAll feeds the first byte.
    KeyReader reader;
    reader.Recognise(XtermKeys());
    reader.ReadMouse(c.mouse_prefix);
    const Reading reading = ReadAll(reader, c.arrivals);
    EXPECT_EQ(reading.inputs, c.inputs) << c.what;
    // Catches a reader that gives the right inputs but waits without need, which at a terminal
    // would be felt as a delay.
    EXPECT_EQ(reading.waits, c.waits) << c.what;
  }
}

// Of two sequences where one starts the other, the longer is the key when it came
// whole, whichever the description lists first; the shorter only once the wait
// shows that nothing follows, or when something else does.
TEST(TerminalKeyReader, TheLongestSequenceThatCameIsTheKey) {
  // "\x1b[1" is the whole start of "\x1b[1;2", so on seeing it the reader can't yet tell which key
  // it has.
  const std::vector<KeySequence> short_first = {{"\x1b[1", "kshort"}, {"\x1b[1;2", "klong"}};
  const std::vector<KeySequence> long_first = {{"\x1b[1;2", "klong"}, {"\x1b[1", "kshort"}};
  struct Case {
    const char* what;
    std::vector<std::string> arrivals;
    // In "\x1b[1q" the bytes also have the form of one complete CSI sequence, yet the listed key
    // takes "\x1b[1" and the q is left over as "ch:71".
    std::vector<std::string> inputs;
    int waits;
  } cases[] = {
      {"the longer", {"\x1b[1;2"}, {"key:klong"}, 0},
      {"the longer in two arrivals", {"\x1b[1", ";2"}, {"key:klong"}, 0},
      {"the shorter alone", {"\x1b[1"}, {"key:kshort"}, 1},
      {"the shorter and a letter", {"\x1b[1q"}, {"key:kshort", "ch:71"}, 0},
      {"the longer twice", {"\x1b[1;2\x1b[1;2"}, {"key:klong", "key:klong"}, 0},
  };
  // Both orders run the same five rows against the same expected inputs, so a reader that took the
  // first match in the list would fail in one of them.
  for (const auto& keys : {short_first, long_first}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + keys.front().name + " listed first");
      KeyReader reader;
      reader.Recognise(keys);
      const Reading reading = ReadAll(reader, c.arrivals);
      EXPECT_EQ(reading.inputs, c.inputs);
      EXPECT_EQ(reading.waits, c.waits);
    }
  }
}

// With no Recognise call, "\x1b[A" is told whole by its form and needs no wait; the Esc after it
// could start something, and accounts for the one wait.
TEST(TerminalKeyReader, WithoutKeysSequencesAreReadAsTheyCame) {
  KeyReader reader;
  const Reading reading = ReadAll(reader, {"\x1b[A\x1b"});
  EXPECT_EQ(reading.inputs, (std::vector<std::string>{"csi:[A", "ch:1B"}));
  EXPECT_EQ(reading.waits, 1);
}

TEST(TerminalKeyReader, BytesUnreadComeBeforeThoseHeld) {
  KeyReader reader;
  reader.Recognise(XtermKeys());
  reader.Feed("q");
  reader.Unread("[A");
  // Each Unread goes in front of all that is held, so the later call is read first. The bytes now
  // stand as "w\x1b[Aq", and the Esc joins the "[A" of the earlier call into one key; the "e" that
  // ReadAll feeds goes to the end.
  reader.Unread("w\x1b");
  const Reading reading = ReadAll(reader, {"e"});
  EXPECT_EQ(reading.inputs, (std::vector<std::string>{"ch:77", "key:kcuu1", "ch:71", "ch:65"}));
}

TEST(TerminalKeyReader, ALongPasteComesInOrder) {
  // Long enough that what was read is let go of on the way.
  std::string paste;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    // True for 0, 997 and so on to 19940: 21 keys among 19979 letters, 20042 bytes in all.
    if (i % 997 == 0) {
      paste += "\x1b[B";
      expected.push_back("key:kcud1");
    } else {
      paste += static_cast<char>('a' + i % 26);
      char text[16];
      // The letters are below 0x80, so the char widens to a positive int and prints as two digits.
      std::snprintf(text, sizeof text, "ch:%X", paste.back());
      expected.push_back(text);
    }
  }
  KeyReader reader;
  reader.Recognise(XtermKeys());
  // Half now, half later, the cut in the middle of a key.
  const std::size_t cut = paste.find("\x1b[B", paste.size() / 2) + 1;
  const Reading reading = ReadAll(reader, {paste.substr(0, cut), paste.substr(cut)});
  EXPECT_EQ(reading.inputs, expected);
  // Equal inputs alone would not show bytes still held at the end.
  EXPECT_TRUE(reader.Empty());
}

TEST(TerminalKeyReader, KeyCodesNameTheirCapability) {
  KeyReader reader;
  reader.Recognise(XtermKeys());
  // A code is the place, from 0, of the sequence in the list given to Recognise.
  EXPECT_EQ(reader.KeyName(0), "kcuu1");
  EXPECT_EQ(reader.KeyName(5), "kUP5");
  EXPECT_EQ(reader.KeyName(7), "kcub1");
  // The printable one was never taken for a key.
  EXPECT_EQ(reader.KeyName(8), "");
  // The largest 32-bit code, far past the list, must be answered without a name and not looked up
  // beyond the end.
  EXPECT_EQ(reader.KeyName(0xFFFFFFFFu), "");
}

}  // namespace
