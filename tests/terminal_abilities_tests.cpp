// Asking a terminal what it can do: the answers as terminals give them, the choice
// they lead to, and the asking itself against small fake terminals on a
// pseudo-terminal, some of which answer only part or nothing at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "hosts/terminal/terminal_abilities.h"
#include "hosts/terminal/terminal_questions.h"

namespace {

using hosts::AnswerReader;
using hosts::CellSize;
using hosts::ChooseGraphics;
using hosts::GraphicsProtocol;
using hosts::GraphicsRequest;
using hosts::TerminalAbilities;

// Answers as terminals send them (kitty 0.26.5's, and the forms in the xterm
// control sequence documentation for the sixel ones).
TEST(TerminalAnswers, AreReadInAnyPieces) {
  // Expected state once all of `bytes` has been fed. `attributes` counts the device attributes
  // answers (those ending in "c"), so the kitty row, with one from each question round, expects 2.
  // `typeahead` is what is left once the answers are taken out.
  struct Case {
    const char* what;
    std::string bytes;
    bool keyboard, kitty, sixel;
    int registers, width, height;
    // The report gives the height first and CellSize the width first: "6;18;9t" becomes {9, 18}.
    CellSize cell;
    int attributes;
    std::string typeahead;
  } cases[] = {
      {"kitty",
       "\x1b[?0u\x1b[?62;c\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[?62;c",
       true,
       true,
       false,
       0,
       0,
       0,
       {9, 18},
       2,
       ""},
      {"a sixel terminal with the keyboard protocol",
       "\x1b[?0u\x1b[?62;4;9;22c\x1b[?1;0;256S\x1b[?2;0;1000;750S\x1b[6;20;10t\x1b[?62;4;9;22c",
       true,
       false,
       true,
       256,
       1000,
       750,
       {10, 20},
       2,
       ""},
      {"a terminal with neither", "\x1b[?1;2c", false, false, false, 0, 0, 0, {}, 1, ""},
      {"a graphics error is no graphics",
       "\x1b[?1u\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c",
       true,
       false,
       false,
       0,
       0,
       0,
       {},
       1,
       ""},
      {"another image's answer is not ours",
       "\x1b_Gi=7;OK\x1b\\",
       false,
       false,
       false,
       0,
       0,
       0,
       {},
       0,
       ""},
      {"a failed register query", "\x1b[?1;3;0S", false, false, false, 0, 0, 0, {}, 0, ""},
      {"keys typed meanwhile are kept",
       "a\x1b[?0u\x1b[Ab\x1bOB\x1b[?62;c",
       true,
       false,
       false,
       0,
       0,
       0,
       {},
       1,
       "a\x1b[Ab\x1bOB"},
  };
  for (const Case& c : cases) {
    // Terminal input can be cut anywhere between reads, so the reader must carry a half-read
    // sequence from one Feed to the next. Pieces of one byte cut even between the ESC and the
    // backslash that end a string; pieces of three leave a 5-byte answer such as "\x1b[?0u" split
    // in two.
    for (std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{3}}) {
      SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
      AnswerReader reader;
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        reader.Feed(std::string_view(c.bytes).substr(at, piece));
      const TerminalAbilities& a = reader.abilities();
      EXPECT_EQ(a.keyboard_protocol, c.keyboard);
      EXPECT_EQ(a.kitty_graphics, c.kitty);
      EXPECT_EQ(a.sixel, c.sixel);
      EXPECT_EQ(a.colour_registers, c.registers);
      EXPECT_EQ(a.sixel_width, c.width);
      EXPECT_EQ(a.sixel_height, c.height);
      EXPECT_EQ(a.cell, c.cell);
      EXPECT_EQ(reader.attribute_answers(), c.attributes);
      EXPECT_EQ(a.typeahead, c.typeahead);
      // The bytes of these cases end on a complete sequence or key, so the reader must not still
      // be waiting for the rest of one.
      EXPECT_FALSE(reader.InSequence());
    }
  }
}

// The answers about left and right margins and the terminal's version, as xterm 379,
// kitty 0.26.5 and tmux 3.3a gave them to the first question round, and the other
// reports a mode may have.
TEST(TerminalAnswers, TellTheSideMarginsAndTheVersion) {
  // The value after "69;" decides `margins`: 2 is Off, 1 and 3 are On, 0 and 4 are None, and so is
  // no report at all or one for another mode. `version` is the text between "\x1bP>|" and its end,
  // which may be BEL as well as ESC backslash.
  struct Case {
    const char* what;
    std::string bytes;
    hosts::SideMargins margins;
    std::string version;
    // What RepeatsAnyGlyph must say of `version`: true here for the XTerm and kitty names, false
    // for tmux, for WezTerm and for a terminal that gave no name.
    bool repeats_any;
  } cases[] = {
      {"xterm", "\x1b[?69;2$y\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       hosts::SideMargins::Off, "XTerm(379)", true},
      {"kitty", "\x1b[?69;0$y\x1bP>|kitty(0.26.5)\x1b\\\x1b[?0u\x1b[?62;c",
       hosts::SideMargins::None, "kitty(0.26.5)", true},
      {"tmux", "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c", hosts::SideMargins::None, "tmux 3.3a", false},
      {"margins already on", "\x1b[?69;1$y\x1b[?62c", hosts::SideMargins::On, "", false},
      {"margins always on", "\x1b[?69;3$y\x1b[?62c", hosts::SideMargins::On, "", false},
      {"margins that can never be set", "\x1b[?69;4$y\x1b[?62c", hosts::SideMargins::None, "",
       false},
      {"another mode's report", "\x1b[?2026;2$y\x1b[?62c", hosts::SideMargins::None, "", false},
      {"a version ended by BEL", "\x1bP>|XTerm(390)\a\x1b[?62c", hosts::SideMargins::None,
       "XTerm(390)", true},
      {"another terminal that names itself", "\x1bP>|WezTerm 20230712\x1b\\\x1b[?62c",
       hosts::SideMargins::None, "WezTerm 20230712", false},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{4}}) {
      SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
      AnswerReader reader;
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        reader.Feed(std::string_view(c.bytes).substr(at, piece));
      EXPECT_EQ(reader.abilities().side_margins, c.margins);
      EXPECT_EQ(reader.abilities().version, c.version);
      EXPECT_EQ(hosts::RepeatsAnyGlyph(reader.abilities().version), c.repeats_any);
      // Even a report that changes nothing, such as the one for mode 2026, has to be swallowed:
      // left in the typeahead it would reach the program as keys.
      EXPECT_EQ(reader.abilities().typeahead, "");
      EXPECT_EQ(reader.attribute_answers(), 1);
    }
  }
}

// With Auto, pictures need both the keyboard protocol and a usable graphics protocol; a request
// for a certain protocol is followed whatever the terminal said, and Off wins over everything it
// can do.
TEST(TerminalAnswers, MakeAVgaOnlyOfATerminalWithBothOrOnRequest) {
  TerminalAbilities none, keyboard, kitty, sixel, both_kitty, both_sixel, few_registers;
  keyboard.keyboard_protocol = true;
  kitty.kitty_graphics = true;
  sixel.sixel = true;
  // The copies build on each other, so their order matters: few_registers is taken from both_sixel
  // after that has its keyboard. both_kitty gets sixel as well, to show that kitty is preferred
  // when a terminal has the two.
  both_kitty = kitty;
  both_kitty.keyboard_protocol = true;
  both_kitty.sixel = true;
  both_sixel = sixel;
  both_sixel.keyboard_protocol = true;
  few_registers = both_sixel;
  // Sixteen registers are too few for Auto, while both_sixel, whose count stays at its default, is
  // still accepted.
  few_registers.colour_registers = 16;
  struct Case {
    const char* what;
    GraphicsRequest request;
    const TerminalAbilities& abilities;
    GraphicsProtocol protocol;
  } cases[] = {
      {"nothing", GraphicsRequest::Auto, none, GraphicsProtocol::None},
      {"the keyboard alone", GraphicsRequest::Auto, keyboard, GraphicsProtocol::None},
      {"kitty graphics alone", GraphicsRequest::Auto, kitty, GraphicsProtocol::None},
      {"sixel alone", GraphicsRequest::Auto, sixel, GraphicsProtocol::None},
      {"both, kitty first", GraphicsRequest::Auto, both_kitty, GraphicsProtocol::Kitty},
      {"both with sixel", GraphicsRequest::Auto, both_sixel, GraphicsProtocol::Sixel},
      {"sixel with 16 registers", GraphicsRequest::Auto, few_registers, GraphicsProtocol::None},
      {"off", GraphicsRequest::Off, both_kitty, GraphicsProtocol::None},
      {"kitty asked for", GraphicsRequest::Kitty, none, GraphicsProtocol::Kitty},
      {"sixel asked for", GraphicsRequest::Sixel, both_kitty, GraphicsProtocol::Sixel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseGraphics(c.request, c.abilities), c.protocol);
  }
}

// A terminal on the far side of a pseudo-terminal that answers the queries it
// knows, after a delay, and keeps what it was sent.
class FakeTerminal {
 public:
  // The defaults make a plain text terminal that answers the attributes query and nothing else.
  // Tests fill this with designated initialisers, which must follow the order of the fields, so a
  // new field has to keep that order intact.
  struct Knows {
    bool keyboard = false;
    bool kitty = false;
    bool attributes = true;
    bool sixel = false;
    bool margins = false;  // left and right margins, as xterm has them
    // Slept before each answer on the terminal's one thread, so delays add up: at 70 ms, two
    // answers arrive after about 70 and 140 ms.
    std::chrono::milliseconds delay{0};
    // Comes on top of `delay`, for the graphics answer and for attributes answers after a graphics
    // query was seen; the cell size and sixel reports do not get it.
    std::chrono::milliseconds picture_delay{0};  // for the answers about pictures
  };

  explicit FakeTerminal(Knows knows) : knows_(knows) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    // Started in the body rather than the initialiser list: Run uses stop_, mutex_ and received_,
    // which are declared after thread_ and would not be constructed yet.
    thread_ = std::thread([this] { Run(); });
  }
  // The thread is joined before the descriptors are closed, since Run still polls and writes
  // master_. It sees stop_ after its 5 ms poll at the latest, or once the answers it is busy with
  // are out.
  ~FakeTerminal() {
    stop_ = true;
    thread_.join();
    ::close(master_);
    ::close(slave_);
  }
  // The side a program would have as its terminal, used for both input and output; the fake
  // terminal works the other end, master_.
  int Fd() const { return slave_; }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  // Sleeping here holds up the queries behind this one too, so answers leave strictly in the order
  // the queries came.
  void Answer(const std::string& bytes, std::chrono::milliseconds extra = {}) {
    std::this_thread::sleep_for(knows_.delay + extra);
    if (::write(master_, bytes.data(), bytes.size()) < 0) std::abort();
  }

  // `pending` lives across reads, so a query that arrives in two parts is still recognised once
  // its rest is there. received_ keeps the whole stream apart from that, for the tests to compare.
  void Run() {
    std::string pending;
    while (!stop_) {
      pollfd input{master_, POLLIN, 0};
      // The short timeout is what lets the loop notice stop_ when the program sends nothing.
      if (::poll(&input, 1, 5) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(n));
      }
      pending.append(buffer, static_cast<std::size_t>(n));
      // Queries one by one, in order, as a terminal parses them.
      for (;;) {
        // No entry is the beginning of another, so at most one matches at a given place and the
        // order of the table does not matter. The graphics entry is just an opening; its length is
        // found from its terminator.
        static const char* const Queries[] = {"\x1b[?u",    "\x1b[c",       "\x1b_G",
                                              "\x1b[16t",   "\x1b[?1;1;0S", "\x1b[?2;1;0S",
                                              "\x1b[?69$p", "\x1b[>0q"};
        std::size_t first = std::string::npos, length = 0;
        const char* query = nullptr;
        for (const char* q : Queries) {
          const std::size_t at = pending.find(q);
          // npos is the largest value, so a query that is absent never wins and the first one
          // found replaces the initial npos.
          if (at < first) {
            first = at;
            query = q;
            length = std::strlen(q);
          }
        }
        if (query == nullptr) break;
        if (std::strcmp(query, "\x1b_G") == 0) {
          // The graphics query runs to its ESC backslash, whose two bytes are the + 2. Without
          // that end yet, the bytes stay in `pending` until the next read.
          const std::size_t end = pending.find("\x1b\\", first);
          if (end == std::string::npos) break;
          length = end + 2 - first;
          if (knows_.kitty) Answer("\x1b_Gi=31;OK\x1b\\", knows_.picture_delay);
          // Set even when the terminal knows no kitty graphics, because it marks the second
          // question round, whose attributes answer is to be late as well.
          pictures_asked_ = true;
        } else if (std::strcmp(query, "\x1b[?u") == 0) {
          if (knows_.keyboard) Answer("\x1b[?0u");
        } else if (std::strcmp(query, "\x1b[c") == 0) {
          // The 4 among the attributes is how a terminal says it has sixel.
          if (knows_.attributes)
            Answer(knows_.sixel ? "\x1b[?62;4c" : "\x1b[?62;c",
                   pictures_asked_ ? knows_.picture_delay : std::chrono::milliseconds(0));
        } else if (std::strcmp(query, "\x1b[?69$p") == 0) {
          // Every terminal that knows the question answers it, "0" for a mode it
          // does not know.
          if (knows_.margins) Answer("\x1b[?69;2$y");
        } else if (std::strcmp(query, "\x1b[>0q") == 0) {
          if (knows_.margins) Answer("\x1bP>|XTerm(379)\x1b\\");
        } else if (std::strcmp(query, "\x1b[16t") == 0) {
          if (knows_.kitty) Answer("\x1b[6;16;8t");
        } else if (knows_.sixel) {
          // Only the two sixel queries get this far. After ESC, "[" and "?", index 3 holds the
          // digit that tells them apart: 1 asks for the colour registers, 2 for the picture size.
          Answer(query[3] == '1' ? "\x1b[?1;0;256S" : "\x1b[?2;0;640;400S");
        }
        // Bytes ahead of the query go with it, so output that is no known query is skipped. A
        // query the terminal does not know is dropped here unanswered.
        pending.erase(0, first + length);
      }
    }
  }

  Knows knows_;
  int master_ = -1, slave_ = -1;
  std::thread thread_;
  // Atomic because the test's thread sets it while the terminal's thread reads it; pictures_asked_
  // is used by the terminal's thread alone.
  std::atomic<bool> stop_{false};
  bool pictures_asked_ = false;
  std::mutex mutex_;
  std::string received_;
};

// The limit given for waiting on answers: ample for a fake terminal without delays, too short for
// two answers of 70 ms each.
constexpr auto Bound = std::chrono::milliseconds(100);
// What the scheduler may add to a wait on a busy machine.
constexpr auto Slack = std::chrono::milliseconds(60);

struct Asked {
  TerminalAbilities abilities;
  std::chrono::milliseconds took;
  std::string received;
  bool modes_kept;
};

// Runs one whole exchange against a fresh fake terminal and reports the abilities, the time, the
// bytes sent and whether the terminal modes came back as they were.
Asked Ask(FakeTerminal::Knows knows, GraphicsRequest request = GraphicsRequest::Auto) {
  FakeTerminal terminal(knows);
  // Zeroed because memcmp below compares whole structs, including bytes that tcgetattr might leave
  // alone.
  termios before{}, after{};
  ::tcgetattr(terminal.Fd(), &before);
  const auto start = std::chrono::steady_clock::now();
  Asked asked;
  asked.abilities = hosts::AskTerminal(terminal.Fd(), terminal.Fd(), request, Bound);
  asked.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  ::tcgetattr(terminal.Fd(), &after);
  asked.modes_kept = std::memcmp(&before, &after, sizeof before) == 0;
  // Gives the terminal's thread time to read the last bytes sent, which may have drawn no answer,
  // before they are copied.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  asked.received = terminal.Received();
  return asked;
}

TEST(AskingTheTerminal, OneThatAnswersBothBecomesAVga) {
  const Asked asked = Ask({.keyboard = true, .kitty = true});
  EXPECT_EQ(ChooseGraphics(GraphicsRequest::Auto, asked.abilities), GraphicsProtocol::Kitty);
  EXPECT_EQ(asked.abilities.cell, (CellSize{8, 16}));
  EXPECT_EQ(asked.abilities.answers_outstanding, 0);
  // Finishing below the bound shows that the wait ends with the answers and does not run out the
  // time.
  EXPECT_LT(asked.took, Bound);
  EXPECT_TRUE(asked.modes_kept);

  const Asked sixel = Ask({.keyboard = true, .sixel = true});
  EXPECT_EQ(ChooseGraphics(GraphicsRequest::Auto, sixel.abilities), GraphicsProtocol::Sixel);
  EXPECT_EQ(sixel.abilities.colour_registers, 256);
  EXPECT_EQ(sixel.abilities.sixel_width, 640);
}

TEST(AskingTheTerminal, OneThatAnswersOnlyOneQueryStaysAText) {
  // The keyboard alone: it is asked about pictures and says nothing.
  const Asked keyboard = Ask({.keyboard = true});
  EXPECT_EQ(ChooseGraphics(GraphicsRequest::Auto, keyboard.abilities), GraphicsProtocol::None);
  // The keyboard answer is what brings on the round about pictures. The graphics query stays
  // unanswered, but the attributes answer after it ends the wait early.
  EXPECT_NE(keyboard.received.find("\x1b_G"), std::string::npos);
  EXPECT_EQ(keyboard.abilities.answers_outstanding, 0);
  EXPECT_LT(keyboard.took, Bound);
  // Pictures alone: never asked about them, since the keyboard did not answer.
  for (const FakeTerminal::Knows knows :
       {FakeTerminal::Knows{.kitty = true}, FakeTerminal::Knows{.sixel = true}}) {
    const Asked pictures = Ask(knows);
    EXPECT_EQ(ChooseGraphics(GraphicsRequest::Auto, pictures.abilities), GraphicsProtocol::None);
    // Equal to the first round byte for byte, so no second round was sent.
    EXPECT_EQ(pictures.received, hosts::FirstQuery());
    EXPECT_LT(pictures.took, Bound);
    EXPECT_TRUE(pictures.modes_kept);
  }
}

// Margins and the version are asked with the keyboard, in the first round: no
// terminal waits longer for them.
TEST(AskingTheTerminal, OneWithSideMarginsSaysSoInTheFirstRound) {
  const Asked xterm = Ask({.margins = true});
  EXPECT_EQ(xterm.abilities.side_margins, hosts::SideMargins::Off);
  EXPECT_EQ(xterm.abilities.version, "XTerm(379)");
  EXPECT_EQ(xterm.abilities.typeahead, "");
  EXPECT_EQ(xterm.abilities.answers_outstanding, 0);
  EXPECT_EQ(xterm.received, hosts::FirstQuery());
  EXPECT_LT(xterm.took, Bound);
  const Asked plain = Ask({});
  EXPECT_EQ(plain.abilities.side_margins, hosts::SideMargins::None);
  EXPECT_EQ(plain.abilities.version, "");
  EXPECT_LT(plain.took, Bound);
}

// Asked at once and collected later, as at the start where the first screen goes
// out meanwhile: what came in between is all read, and nothing more is waited for.
TEST(AskingTheTerminal, AnswersThatCameMeanwhileAreCollectedWithoutWaiting) {
  FakeTerminal terminal({.keyboard = true, .kitty = true, .margins = true});
  // The test sets raw mode itself before asking: in line mode the answers would be held back until
  // a newline, and echo would send them back to the fake terminal.
  termios raw{};
  ::tcgetattr(terminal.Fd(), &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(terminal.Fd(), TCSANOW, &raw);
  hosts::TerminalQuestions questions(terminal.Fd(), terminal.Fd(), GraphicsRequest::Auto, Bound);
  EXPECT_TRUE(questions.Pending());
  // Long enough for the undelayed first answers to be waiting in the terminal's input before
  // Collect is called.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const auto start = std::chrono::steady_clock::now();
  const TerminalAbilities abilities = questions.Collect();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(questions.Pending());
  EXPECT_EQ(ChooseGraphics(GraphicsRequest::Auto, abilities), GraphicsProtocol::Kitty);
  EXPECT_EQ(abilities.side_margins, hosts::SideMargins::Off);
  EXPECT_EQ(abilities.answers_outstanding, 0);
  // Only the questions about pictures, asked once the first answers were read, are
  // waited for.
  EXPECT_LT(took, Bound);
  // The first Collect took the answers, "XTerm(379)" among them; a second one has none of them to
  // give.
  EXPECT_EQ(questions.Collect().version, "") << "collected once";
}

TEST(AskingTheTerminal, OneThatAnswersNothingIsWaitedForOnlyAsLongAsTheBound) {
  const Asked silent = Ask({.attributes = false});
  EXPECT_EQ(ChooseGraphics(GraphicsRequest::Auto, silent.abilities), GraphicsProtocol::None);
  EXPECT_GE(silent.took, Bound);
  EXPECT_LT(silent.took, Bound + Slack);
  // The one attributes answer of the first round is still owed. With no keyboard answer there was
  // no second round to add another.
  EXPECT_EQ(silent.abilities.answers_outstanding, 1);
  EXPECT_TRUE(silent.modes_kept);
  // One that answers everything, but too late.
  const Asked slow = Ask({.keyboard = true, .kitty = true, .delay = std::chrono::milliseconds(70)});
  EXPECT_EQ(ChooseGraphics(GraphicsRequest::Auto, slow.abilities), GraphicsProtocol::None);
  EXPECT_LT(slow.took, Bound + Slack);
  // The two answers to the first round need about 70 and 140 ms, and the second falls after the
  // 100 ms bound.
  EXPECT_GE(slow.abilities.answers_outstanding, 1);
  // One that answers the keyboard at once and about pictures too late: a text
  // display, and its late answers are read before the program starts, not as keys.
  const Asked late =
      Ask({.keyboard = true, .kitty = true, .picture_delay = std::chrono::milliseconds(150)});
  EXPECT_EQ(ChooseGraphics(GraphicsRequest::Auto, late.abilities), GraphicsProtocol::None);
  // The graphics answer comes 150 ms after its query, past the bound, and an attributes answer
  // behind it takes another 150 ms; the limit of 400 ms leaves room for both.
  EXPECT_EQ(late.abilities.answers_outstanding, 1);
  EXPECT_EQ(late.abilities.typeahead, "");
  EXPECT_LT(late.took, std::chrono::milliseconds(400));
}

TEST(AskingTheTerminal, OffAsksNothingAndARequestAsksOnlyForSizes) {
  const Asked off = Ask({.keyboard = true, .kitty = true}, GraphicsRequest::Off);
  EXPECT_EQ(off.received, "");
  // Far below the bound, although this terminal would have answered: with nothing asked there is
  // nothing to wait for.
  EXPECT_LT(off.took, std::chrono::milliseconds(5));
  const Asked kitty = Ask({.keyboard = true, .kitty = true}, GraphicsRequest::Kitty);
  // The request has settled the protocol, so asking whether the terminal has it is pointless; the
  // cell size is still needed and still asked for.
  EXPECT_EQ(kitty.received.find("\x1b_G"), std::string::npos);
  EXPECT_NE(kitty.received.find("\x1b[16t"), std::string::npos);
  EXPECT_EQ(kitty.abilities.cell, (CellSize{8, 16}));
}

}  // namespace
