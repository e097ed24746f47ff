// The plain terminal in a pseudo-terminal, screen by screen: what it writes for each
// key against what a headless run of the same keys shows on its screen; and that it
// writes lines alone, with no escape byte, no colour and no cursor movement.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/cp437.h"
#include "support/articles.h"
#include "support/headless.h"

namespace {

using testing_support::RunOptions;
using testing_support::RunScript;
using testing_support::Snapshot;
using testing_support::TempDir;
using Lines = std::vector<std::string>;

// kesh in a pseudo-terminal of 80x25, run by keys.
class PlainTerminal {
 public:
  PlainTerminal(const std::vector<std::string>& args, const std::string& directory,
                const std::string& term = "dumb",
                const std::vector<std::pair<std::string, std::string>>& env = {}) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", term.c_str(), 1);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(KESH_BINARY)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(KESH_BINARY, argv.data());
      ::_exit(127);
    }
  }
  ~PlainTerminal() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // The lines written in answer to `keys` (the first screen's for none).
  Lines Send(const std::string& keys) {
    if (!keys.empty() && ::write(master_, keys.data(), keys.size()) < 0) return {};
    const std::size_t from = transcript_.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // An answer goes out whole in one write; a little more is taken in case the
    // terminal handed it over in pieces.
    while (std::chrono::steady_clock::now() < deadline) {
      const bool answered = transcript_.size() > from && transcript_.back() == '\n';
      if (!Take(answered ? 50 : 100) && answered) break;
    }
    return Split(transcript_.substr(from));
  }

  // Waits until a whole line `line` has come (at most `seconds`); the lines since the
  // call, or nothing when it never came.
  Lines WaitFor(const std::string& line, int seconds) {
    const std::size_t from = transcript_.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      const Lines lines = Split(transcript_.substr(from));
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) return lines;
      Take(100);
    }
    return {};
  }

  // Sends the keys that end the run and waits for its end; the exit status.
  int End(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (status_ < 0 && std::chrono::steady_clock::now() < deadline) {
      Take(50);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
  }

  const std::string& Transcript() const { return transcript_; }

 private:
  bool Take(int timeout_ms) {
    pollfd in{master_, POLLIN, 0};
    if (::poll(&in, 1, timeout_ms) <= 0) return false;
    char bytes[8192];
    const ssize_t n = ::read(master_, bytes, sizeof bytes);
    if (n <= 0) return false;
    transcript_.append(bytes, static_cast<std::size_t>(n));
    return true;
  }
  static Lines Split(const std::string& text) {
    Lines lines;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string transcript_;
};

// The code points of a UTF-8 text, each as its own UTF-8.
Lines Characters(const std::string& text) {
  Lines characters;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) {
      n = 4;
    } else if (lead >= 0xE0) {
      n = 3;
    } else if (lead >= 0xC0) {
      n = 2;
    }
    characters.push_back(text.substr(i, n));
    i += n;
  }
  return characters;
}

std::string RightTrimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The screen's cells as the glyphs they show.
std::string ScreenText(const Snapshot& snap, int row, int column, int cells) {
  std::string text;
  for (int c = column; c < column + cells; ++c) kesh::data::AppendGlyph(snap.Char(row, c), &text);
  return text;
}

// The window's rows that a line said takes: 78 characters a row, and a line that
// fills its last row ends on an empty one.
Lines Rows(const std::string& line) {
  const Lines characters = Characters(line);
  Lines rows;
  for (std::size_t at = 0; at <= characters.size(); at += 78) {
    std::string row;
    for (std::size_t i = at; i < at + 78 && i < characters.size(); ++i) row += characters[i];
    rows.push_back(RightTrimmed(row));
  }
  return rows;
}

// The menu's line as the headless screen shows the selection: the category's name on
// the bar, the item's title on its highlighted row.
std::string MenuLineShown(const Snapshot& snap) {
  const int category = snap.json["menu"]["CurrentCategory"];
  const int item = snap.json["menu"]["CurrentItem"][category - 1];
  const std::string name = ScreenText(snap, 23, 16 * (category - 1) + 1, 14);
  const std::string title = RightTrimmed(ScreenText(snap, 14 + item, 16 * (category - 1) + 1, 15));
  const std::size_t first = name.find_first_not_of(' ');
  return RightTrimmed(name.substr(first)) + ", " + std::to_string(item) +
         " of 7: " + (title.empty() ? "empty slot" : title);
}

std::string PagerStatusShown(const Snapshot& snap) {
  const auto& pager = snap.json["pager"];
  const int top = pager["TopLine"], bottom = pager["BottomLine"], count = pager["LineCount"];
  std::string status = "lines " + std::to_string(top + 1) + " to " + std::to_string(bottom) +
                       " of " + std::to_string(count);
  return bottom == count ? status + ", the end" : status;
}

// Checks a paged text's answer against the headless screen after the same key: the
// lines said take, in order, rows that the window shows one after another; and every
// row the window shows was said by now.
void ExpectPageSaid(const Snapshot& snap, const Lines& answer, Lines* said_rows,
                    const std::string& step) {
  ASSERT_FALSE(answer.empty()) << step;
  EXPECT_EQ(answer.back(), PagerStatusShown(snap)) << step;
  Lines window;
  for (int row = 1; row <= 21; ++row) window.push_back(RightTrimmed(ScreenText(snap, row, 1, 78)));
  Lines rows;
  for (std::size_t i = 0; i + 1 < answer.size(); ++i) {
    for (const std::string& row : Rows(answer[i])) rows.push_back(row);
  }
  bool found = rows.empty();
  for (std::size_t at = 0; !found && at + rows.size() <= window.size(); ++at) {
    found = std::equal(rows.begin(), rows.end(), window.begin() + static_cast<long>(at));
  }
  EXPECT_TRUE(found) << step << ": the lines said are not rows of the window";
  said_rows->insert(said_rows->end(), rows.begin(), rows.end());
  for (const std::string& row : window) {
    if (row.empty()) continue;
    EXPECT_NE(std::find(said_rows->begin(), said_rows->end(), row), said_rows->end())
        << step << ": the window shows a row never said: " << row;
  }
}

// A plain stream: text and line ends, every line feed after a carriage return, and
// neither an escape byte nor any other control, C1 ones included.
void ExpectPlainStream(const std::string& transcript) {
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    const auto byte = static_cast<unsigned char>(transcript[i]);
    if (byte == '\n') {
      EXPECT_TRUE(i > 0 && transcript[i - 1] == '\r') << "a bare line feed at " << i;
    } else if (byte == '\r') {
      EXPECT_TRUE(i + 1 < transcript.size() && transcript[i + 1] == '\n') << "a bare CR at " << i;
    } else {
      ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << int{byte} << " at " << i;
    }
    if (byte == 0xC2 && i + 1 < transcript.size()) {
      const auto next = static_cast<unsigned char>(transcript[i + 1]);
      EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << "a C1 control at " << i;
    }
  }
}

// An article of 60 lines, two of which take two rows and one of which wraps, with an
// escape sequence in it that must show as its glyphs.
std::string FixtureArticle() {
  std::string text = testing_support::NumberedLines(60, {3, 7});
  const std::string wrapped = "line 30 " + std::string(92, 'w');
  text.replace(text.find("line 30\r\n"), 9, wrapped + "\r\n");
  text.replace(text.find("line 40\r\n"), 9, "line 40 \x1b[31mred\x1b[0m\r\n");
  return text;
}

struct Step {
  const char* key;    // as a headless script names it
  const char* typed;  // as the terminal sends it
};

TEST(PlainTerminal, MenuAndArticleAreSaidAsTheHeadlessScreenShowsThem) {
  TempDir issue;
  issue.Write("article.2_3", FixtureArticle());
  issue.Write("article.1_1", testing_support::NumberedLines(5));
  const Step steps[] = {
      {"right", "\x1b[C"}, {"down", "\x1b[B"},  {"down", "\x1b[B"}, {"enter", "\r"},
      {"pgdn", "\x1b[6~"}, {"down", "\x1b[B"},  {"up", "\x1b[A"},   {"pgdn", " "},
      {"end", "\x1b[4~"},  {"pgdn", "\x1b[6~"}, {"pgup", "b"},      {"home", "\x1b[1~"},
      {"esc", "q"},        {"left", "\x1b[D"},  {"enter", "\r"},    {"esc", "\x1b"},
  };
  std::string script;
  for (std::size_t i = 0; i < std::size(steps); ++i)
    script += std::string(steps[i].key) + " snap:s" + std::to_string(i) + " ";
  script += "esc";
  RunOptions options;
  options.directory = issue.path();
  const auto headless = RunScript(script, options);
  ASSERT_EQ(headless.status, 0) << headless.error;

  PlainTerminal plain({"--plain"}, issue.path(), "xterm-256color");
  const Lines start = plain.Send("");
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(start[0], "KESH Magazine #2. The menu.");
  EXPECT_EQ(start[2], "Editorial, 1 of 7: Editorial");

  Lines said_rows;
  std::string title;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Snapshot& snap = headless["s" + std::to_string(i)];
    Lines answer = plain.Send(steps[i].typed);
    const std::string step = std::string("after ") + steps[i].key + " (" + std::to_string(i) + ")";
    const std::string where = snap.json["where"];
    if (where == "menu") {
      // Back from a text, the menu is named first.
      if (!answer.empty() && answer[0] == "The menu.") answer.erase(answer.begin());
      EXPECT_EQ(answer, Lines{MenuLineShown(snap)}) << step;
      if (answer.size() == 1) title = answer[0].substr(answer[0].find(": ") + 2);
      said_rows.clear();
      continue;
    }
    ASSERT_EQ(where, "pager") << step;
    if (said_rows.empty()) {
      // A text opened: its title, its lines, its keys the first time.
      ASSERT_GE(answer.size(), 2u) << step;
      EXPECT_EQ(answer[0], title + ": " + std::to_string(int{snap.json["pager"]["LineCount"]}) +
                               (int{snap.json["pager"]["LineCount"]} == 1 ? " line." : " lines."))
          << step;
      answer.erase(answer.begin());
      if (answer[0].starts_with("Down or j")) answer.erase(answer.begin());
    }
    ExpectPageSaid(snap, answer, &said_rows, step);
  }
  EXPECT_EQ(plain.End("\x1b"), 0);
  ExpectPlainStream(plain.Transcript());
  EXPECT_NE(plain.Transcript().find("line 40 ←[31mred←[0m"), std::string::npos);
}

TEST(PlainTerminal, WithoutAVgaTheBriefingLeadsToTheRewardTextAsAnArticle) {
  TempDir issue;
  issue.Write("article.1_1", testing_support::NumberedLines(5));
  RunOptions options;
  options.directory = issue.path();
  options.vga = false;
  const auto headless = RunScript(
      "v i r u s snap:briefing space snap:reward pgdn snap:page esc snap:menu esc", options);
  ASSERT_EQ(headless.status, 0) << headless.error;

  PlainTerminal plain({"--no-vga"}, issue.path());
  plain.Send("");
  const Lines briefing = plain.Send("virus");
  // The briefing's rows that hold words, as the headless screen shows them.
  Lines shown;
  const Snapshot& snap = headless["briefing"];
  for (int row = 0; row < 25; ++row) {
    const std::string text = RightTrimmed(ScreenText(snap, row, 0, 80));
    if (text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") !=
        std::string::npos)
      shown.push_back(text.substr(text.find_first_not_of(' ')));
  }
  ASSERT_EQ(briefing.size(), shown.size() + 1);
  EXPECT_EQ(Lines(briefing.begin(), briefing.end() - 1), shown);

  Lines reward = plain.Send(" ");
  ASSERT_GE(reward.size(), 3u);
  EXPECT_EQ(reward[0],
            "This display has no VGA, so there is no game: what winning it shows follows.");
  EXPECT_EQ(reward[1], "The reward text: " +
                           std::to_string(int{headless["reward"].json["pager"]["LineCount"]}) +
                           " lines.");
  reward.erase(reward.begin(), reward.begin() + 3);  // and the keys
  Lines said_rows;
  ExpectPageSaid(headless["reward"], reward, &said_rows, "the reward");
  ExpectPageSaid(headless["page"], plain.Send("\x1b[6~"), &said_rows, "the reward's next page");
  EXPECT_EQ(plain.Send("\x1b"), (Lines{"The menu.", MenuLineShown(headless["menu"])}));
  EXPECT_EQ(plain.End("\x1b"), 0);
  ExpectPlainStream(plain.Transcript());
}

TEST(PlainTerminal, TheGameIsPlayedByItsWordsAndItsWhereKeyNeverReachesIt) {
  TempDir issue;
  issue.Write("article.1_1", testing_support::NumberedLines(5));
  const std::string record = issue.path() + "/session.keys";
  PlainTerminal plain({"--record", record}, issue.path());
  plain.Send("");
  plain.Send("virus");
  const Lines begins = plain.Send(" ");
  ASSERT_FALSE(begins.empty());
  EXPECT_EQ(begins[0], "The game begins: your ship on the left, the enemy on the right.");
  const Lines where = plain.Send("w");
  ASSERT_FALSE(where.empty());
  EXPECT_TRUE(where[0].starts_with("You: ")) << where[0];
  EXPECT_NE(where[0].find(". Enemy: "), std::string::npos) << where[0];
  const Lines ended = plain.Send("\x1b");
  ASSERT_GE(ended.size(), 3u);
  // The enemy may have found the ship meanwhile.
  EXPECT_TRUE(ended[0] == "You left the game." ||
              ended[0] == "The game is over: your ship was destroyed.")
      << ended[0];
  EXPECT_EQ(ended[1], "The menu.");
  EXPECT_EQ(plain.End("\x1b"), 0);
  ExpectPlainStream(plain.Transcript());

  // The record holds the keys the program got, W not among them, and replays.
  std::ifstream in(record);
  std::stringstream keys;
  keys << in.rdbuf();
  std::string token;
  for (std::istringstream tokens(keys.str()); tokens >> token;) {
    EXPECT_TRUE(token != "w" && token != "down:w" && token != "up:w") << keys.str();
  }
  RunOptions options;
  options.directory = issue.path();
  const auto replay = RunScript(keys.str(), options);
  EXPECT_EQ(replay.status, 0) << replay.error;
}

TEST(PlainTerminal, TheGamesEventsComeAsTheyHappenAndItsEndAsItEnds) {
  // A ship that stays where it starts is found by the enemy's first missile: the
  // enemy patrols down to row 170, turns, fires as it passes row 104, and the missile
  // reaches the ship a little over a second later.
  TempDir issue;
  issue.Write("article.1_1", testing_support::NumberedLines(5));
  PlainTerminal plain({}, issue.path());
  plain.Send("");
  plain.Send("virus");
  plain.Send(" ");
  const Lines events = plain.WaitFor("you were hit: your ship is down. Esc leaves", 20);
  ASSERT_FALSE(events.empty()) << plain.Transcript();
  EXPECT_EQ(events.front(), "enemy fires");
  const Lines ended = plain.Send("\x1b");
  ASSERT_GE(ended.size(), 2u);
  EXPECT_EQ(ended[0], "The game is over: your ship was destroyed.");
  EXPECT_EQ(ended[1], "The menu.");
  EXPECT_EQ(plain.End("\x1b"), 0);
  ExpectPlainStream(plain.Transcript());
}

TEST(PlainTerminal, ADumbTerminalGetsThePlainModeByItself) {
  TempDir issue;
  issue.Write("article.1_1", testing_support::NumberedLines(5));
  const struct {
    std::vector<std::string> args;
    const char* term;
  } cases[] = {{{}, "dumb"}, {{"--plain"}, "xterm-256color"}, {{"--plain", "--terminal"}, "linux"}};
  for (const auto& c : cases) {
    PlainTerminal plain(c.args, issue.path(), c.term);
    const Lines start = plain.Send("");
    ASSERT_FALSE(start.empty()) << c.term;
    EXPECT_EQ(start[0], "KESH Magazine #2. The menu.") << c.term;
    EXPECT_EQ(plain.End("\x1b"), 0) << c.term;
    ExpectPlainStream(plain.Transcript());
  }
}

// Search, as the other terminals have it, said in lines: the prompt as it opens,
// what the search found and the row that holds the match; and the next reading is
// offered where this one stopped.
TEST(PlainTerminal, SearchIsSaidAndTheNextReadingIsOfferedWhereThisOneStopped) {
  TempDir issue, state;
  std::string article;
  for (int n = 1; n <= 60; ++n)
    article += n == 5 || n == 50 ? "line " + std::to_string(n) + " has a zebra\r\n"
                                 : "line " + std::to_string(n) + "\r\n";
  issue.Write("article.1_1", article);
  const std::vector<std::pair<std::string, std::string>> env{{"XDG_STATE_HOME", state.path()}};
  {
    PlainTerminal plain({}, issue.path(), "dumb", env);
    // A line said by now, or within a few seconds.
    auto said = [&plain](const std::string& line) {
      return plain.Transcript().find(line + "\r\n") != std::string::npos ||
             !plain.WaitFor(line, 10).empty();
    };
    plain.Send("");
    plain.Send("\r");
    plain.Send("/");
    EXPECT_TRUE(said("search: type the words, Enter to search, Esc to give up"));
    plain.Send("zebra\r");
    EXPECT_TRUE(said("/zebra: 1/2")) << plain.Transcript();
    EXPECT_TRUE(said("found: line 5 has a zebra")) << plain.Transcript();
    plain.Send("n");
    EXPECT_TRUE(said("2/2")) << plain.Transcript();
    EXPECT_TRUE(said("found: line 50 has a zebra")) << plain.Transcript();
    plain.Send("/");
    plain.Send("\x1b");
    EXPECT_TRUE(said("search given up")) << plain.Transcript();
    EXPECT_EQ(plain.End("\x1b\x1b"), 0);
    ExpectPlainStream(plain.Transcript());
  }
  PlainTerminal again({}, issue.path(), "dumb", env);
  const Lines start = again.Send("");
  const bool offered = std::any_of(start.begin(), start.end(), [](const std::string& line) {
    return line.rfind("Enter: continue \"Editorial\" at line ", 0) == 0;
  });
  EXPECT_TRUE(offered) << again.Transcript();
  EXPECT_EQ(again.End("\x1b"), 0);
}

}  // namespace
