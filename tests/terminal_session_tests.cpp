// The terminal session over a pseudo-terminal of its own: what it writes arrives
// whole, whatever the terminal's description and modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminal_session.h"

namespace {

using hosts::TerminalSession;

// A pseudo-terminal, its far side read by the test.
class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name != nullptr) slave_ = ::open(name, O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }

  // What the far side reads until `size` bytes came or none came for a second.
  std::string ReadFar(std::size_t size) const {
    std::string bytes;
    char chunk[4096];
    while (bytes.size() < size) {
      pollfd in{master_, POLLIN, 0};
      if (::poll(&in, 1, 1000) <= 0) break;
      const ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// TERM for the life of a test.
class TermType {
 public:
  explicit TermType(const char* type) {
    if (const char* before = std::getenv("TERM")) before_ = before;
    ::setenv("TERM", type, 1);
  }
  ~TermType() {
    if (before_.empty()) {
      ::unsetenv("TERM");
    } else {
      ::setenv("TERM", before_.c_str(), 1);
    }
  }

 private:
  std::string before_;
};

std::unique_ptr<TerminalSession> OpenOn(const Pty& pty) {
  std::string error;
  std::unique_ptr<TerminalSession> session =
      TerminalSession::Open(pty.slave(), pty.slave(), false, true, &error);
  EXPECT_NE(session, nullptr) << error;
  return session;
}

TEST(TerminalSession, WritesAllToATerminalLeftNotBlocking) {
  Pty pty;
  ASSERT_GE(pty.slave(), 0);
  const TermType term("xterm-256color");
  std::unique_ptr<TerminalSession> session = OpenOn(pty);
  ASSERT_NE(session, nullptr);
  // As another program on the terminal may leave it: writes past its room fail at once.
  ASSERT_EQ(::fcntl(pty.slave(), F_SETFL, ::fcntl(pty.slave(), F_GETFL) | O_NONBLOCK), 0);
  std::string bytes;
  for (int i = 0; bytes.size() < 100'000; ++i) bytes += "row " + std::to_string(i) + ";";
  std::string arrived;
  std::thread far([&] {
    // Late, so that the terminal is full by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    arrived = pty.ReadFar(bytes.size());
  });
  session->Write(bytes);
  far.join();
  EXPECT_EQ(arrived.size(), bytes.size());
  EXPECT_TRUE(arrived == bytes);
}

TEST(TerminalSession, SendsNoPaddingAsText) {
  // vt100's description asks for padding after most of its strings.
  Pty pty;
  ASSERT_GE(pty.slave(), 0);
  const TermType term("vt100");
  std::unique_ptr<TerminalSession> session = OpenOn(pty);
  ASSERT_NE(session, nullptr);
  const hosts::TerminalStrings strings = session->Strings();
  const std::pair<const char*, std::string> sent[] = {
      {"move", strings.move},
      {"text down", strings.text_down},
      {"plain", strings.plain},
      {"bold", strings.bold},
      {"reverse", strings.reverse},
      {"right", strings.right_one},
      {"enter", session->Enter()},
      {"clear", session->Clear()},
      {"restore", session->RestoreBytes()},
  };
  for (const auto& [what, bytes] : sent) {
    EXPECT_FALSE(bytes.empty()) << what;
    EXPECT_EQ(bytes.find("$<"), std::string::npos) << what << ": " << bytes;
  }
  EXPECT_EQ(strings.move, "\x1b[%i%p1%d;%p2%dH");
}

// Given the program's modes on a terminal that came with the usual line discipline
// (CR turned into LF, as a shell has it), when Enter or Ctrl+J is typed, then the
// character the key brings is the one the BIOS gives for it: CR for Enter, LF for
// Ctrl+Enter.
TEST(TerminalSession, EnterBringsCarriageReturnThroughARealTerminal) {
  struct Case {
    const char* what;
    char typed;
    hosts::PcKey key;
  } cases[] = {
      {"Enter", '\r', {0x1C, '\r'}},
      {"Ctrl+J", '\n', {0x1C, '\n'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    ASSERT_GE(pty.slave(), 0);
    termios modes{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &modes), 0);
    modes.c_iflag |= ICRNL;
    modes.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
    ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &modes), 0);
    const TermType term("xterm-256color");
    std::unique_ptr<TerminalSession> session = OpenOn(pty);
    ASSERT_NE(session, nullptr);
    session->Enter();
    session->ReadKeys();
    ASSERT_EQ(::write(pty.master(), &c.typed, 1), 1);
    pollfd in{pty.slave(), POLLIN, 0};
    ASSERT_EQ(::poll(&in, 1, 5000), 1) << "the key never arrived";
    const std::optional<hosts::TerminalInput> input = session->Read();
    ASSERT_TRUE(input.has_value());
    EXPECT_EQ(input->token.character, static_cast<char32_t>(c.typed));
    EXPECT_EQ(hosts::DecodeKey(*input, nullptr), c.key);
  }
}

}  // namespace
