// The reader served by Debian's OpenSSH as docs/serving-over-ssh.md sets it up: sshd on
// the loopback at free ports, with a host key and a reader's key made for the run,
// the document's own Match block. A reader gets the magazine through `ssh -tt` in a
// terminal, and no shell, no forwarding and no file written, whatever they ask for.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/articles.h"
#include "support/headless.h"
#include "support/process.h"
#include "support/tmux.h"

namespace {

using testing_support::Eventually;
using testing_support::ProcessResult;
using testing_support::ProcessRun;
using testing_support::RunProcess;
using testing_support::TempDir;
using testing_support::TmuxSession;

// sshd refuses to start unless it is called by an absolute path, so this serves as its argv[0]
// too.
constexpr const char* Sshd = "/usr/sbin/sshd";
// sshd, started as root, insists on the folder it confines its unprivileged part in.
constexpr const char* PrivilegeSeparationDir = "/run/sshd";

// A file that cannot be opened reads as an empty string, so a caller that searches the text just
// finds nothing in it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// lstat rather than stat, so that even a dangling symbolic link counts as something written.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. The
// socket is closed before the return, so the port is free but not reserved, and Start must be
// ready to try again. The result is 0 if the bind fails.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// Makes a real TCP connection and drops it at once, which tells Start that sshd is listening and
// not merely running.
bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// The time limit keeps an ssh that hangs, such as one whose forwarding was granted, from holding
// up the whole suite.
ProcessResult RunBriefly(const std::vector<std::string>& argv) {
  ProcessRun run;
  run.argv = argv;
  run.timeout = std::chrono::seconds(20);
  return RunProcess(run);
}

std::string UserName() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry ? entry->pw_name : "";
}

// The Match block of the document, for this run: this user, one of the ports, the
// built kesh, the test's issue and the idle limit asked for.
std::string DocumentBlock(const std::string& user, int port, const std::string& issue,
                          const std::string& idle_limit, const std::string& authorized_keys) {
  const std::string doc = ReadFile(std::string(KESH_SOURCE_DIR) + "/docs/serving-over-ssh.md");
  const std::string start = "```sshd_config\n";
  const std::size_t from = doc.find(start);
  // When the opening fence is missing, `from` is npos and the sum wraps round to 14, a harmless
  // place to search from. Both results are tested before substr uses them.
  const std::size_t to = doc.find("```", from + start.size());
  if (from == std::string::npos || to == std::string::npos) return "";
  std::string block = doc.substr(from + start.size(), to - from - start.size());
  // Changes the first occurrence only, and tells whether there was one.
  const auto Replace = [&block](const std::string& was, const std::string& now) {
    const std::size_t at = block.find(was);
    if (at != std::string::npos) block.replace(at, was.size(), now);
    return at != std::string::npos;
  };
  // Each text must be found, or the whole block is given up as "", so a document that has changed
  // its wording fails the run instead of being tested half adapted. LocalPort is what lets two
  // copies live in one sshd_config: with ports 40001 and 40002, each connection matches only the
  // block of the port it came in by.
  const bool whole =
      Replace("Match User reader", "Match User " + user + " LocalPort " + std::to_string(port)) &&
      Replace("/usr/bin/kesh", KESH_BINARY) && Replace("/srv/kesh/issue", issue) &&
      Replace("--idle-limit 15m", "--idle-limit " + idle_limit) &&
      Replace("/etc/ssh/kesh_readers", authorized_keys);
  return whole ? block : "";
}

// One sshd serves the whole suite: SetUpTestSuite starts it and TearDownTestSuite stops it, while
// each test that needs a terminal opens its own tmux pane. Tests share the server's folder, so
// each uses file names of its own there.
class SshReader : public ::testing::Test {
 protected:
  // What the machine lacks sets only skip_, and the tests are skipped. An sshd that was there to
  // be started but did not serve also sets failed_, and the tests fail, so a broken document or
  // server cannot pass for a missing package.
  static void SetUpTestSuite() {
    if (::access(Sshd, X_OK) != 0) {
      skip_ = "needs Debian's openssh-server (scripts/setup-deps test)";
      return;
    }
    for (const char* program : {"ssh", "ssh-keygen", "scp", "sftp"}) {
      if (RunBriefly({"sh", "-c", std::string("command -v ") + program}).status != 0) {
        skip_ = std::string("needs ") + program + " (openssh-client)";
        return;
      }
    }
    // Only an absent folder is made, and it is left in place afterwards. An ordinary user cannot
    // make it, so for them its absence means a skip.
    struct stat info {};
    if (::stat(PrivilegeSeparationDir, &info) != 0) {
      if (::getuid() != 0 || ::mkdir(PrivilegeSeparationDir, 0755) != 0) {
        skip_ = std::string("sshd needs ") + PrivilegeSeparationDir + ", which only root can make";
        return;
      }
    }
    server_ = new Server;
    // Start writes its reason into skip_, which SetUp then shows as the failure message.
    if (!server_->Start(&skip_)) {
      delete server_;
      server_ = nullptr;
      if (skip_.empty()) skip_ = "sshd did not start";
      failed_ = true;
    }
  }

  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    // This must come before the skip below, since skip_ is filled in both cases.
    if (failed_) FAIL() << skip_;
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }

  // The folders are members, so they are removed only after the destructor's body has stopped
  // sshd, which reads its keys and configuration from them.
  struct Server {
    TempDir dir;
    TempDir issue;
    int port = 0;       // the reader as the document serves it
    int idle_port = 0;  // the same with an idle limit of two seconds
    pid_t pid = -1;
    std::string user = UserName();

    ~Server() {
      // With pid at -1, kill would signal every process this user may signal, so the guard matters
      // whenever Start failed.
      if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
    }

    // Makes the keys, then the configuration, then the process, and last the known_hosts file,
    // which needs the ports that were finally taken. On failure it returns false with the reason
    // in `why`.
    bool Start(std::string* why) {
      issue.Write("article.1_1", testing_support::NumberedLines(40));
      const std::string d = dir.path();
      // The empty passphrase lets sshd load its host key, and the BatchMode clients the reader's
      // key, with nobody there to answer a prompt.
      for (const char* key : {"host_key", "user_key"}) {
        ProcessResult made =
            RunBriefly({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", d + "/" + key});
        if (made.status != 0) {
          *why = "ssh-keygen failed: " + made.err;
          return false;
        }
      }
      dir.Write("readers", ReadFile(d + "/user_key.pub"));
      // Each attempt picks new ports, and so has to write the configuration anew.
      for (int attempt = 0; attempt < 5; ++attempt) {
        port = FreePort();
        idle_port = FreePort();
        const std::string served = DocumentBlock(user, port, issue.path(), "15m", d + "/readers");
        const std::string idle = DocumentBlock(user, idle_port, issue.path(), "2s", d + "/readers");
        // Trying again cannot help here, since the document stays the same.
        if (served.empty() || idle.empty()) {
          *why = "docs/serving-over-ssh.md has no Match block of the expected form";
          return false;
        }
        // The global part is Debian's own, less what an ordinary user's sshd cannot
        // do (PAM, a system pid file, strict modes in a temporary folder).
        dir.Write("sshd_config", "ListenAddress 127.0.0.1\nPort " + std::to_string(port) +
                                     "\nPort " + std::to_string(idle_port) + "\nHostKey " + d +
                                     "/host_key\nPidFile " + d +
                                     "/sshd.pid\nUsePAM no\nStrictModes no\n"
                                     "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                     "PermitRootLogin prohibit-password\nAcceptEnv LANG LC_*\n"
                                     "Subsystem sftp /usr/lib/openssh/sftp-server\n" +
                                     served + idle);
        pid = ::fork();
        if (pid == 0) {
          // -D keeps sshd in the foreground, so that `pid` remains the server's own process, and
          // -e sends its messages to stderr, which goes to this file for the parent to read.
          const std::string log = d + "/sshd.log";
          std::freopen(log.c_str(), "a", stderr);
          const std::string config = d + "/sshd_config";
          ::execl(Sshd, Sshd, "-D", "-e", "-f", config.c_str(), static_cast<char*>(nullptr));
          ::_exit(127);
        }
        bool gone = false;
        // waitpid reaps the child when it reports its end, so the answer is kept in `gone`: asking
        // again about the same pid would not give it a second time. An sshd that dies early ends
        // the wait at once.
        Eventually([&] {
          gone = ::waitpid(pid, nullptr, WNOHANG) == pid;
          return gone || (Accepts(port) && Accepts(idle_port));
        });
        // Eventually may also have given up with sshd still running, so both ports are tried once
        // more before the attempt counts as a success.
        if (!gone && Accepts(port) && Accepts(idle_port)) break;
        if (!gone) ::kill(pid, SIGTERM), ::waitpid(pid, nullptr, 0);
        // The child has been reaped by now on either path, and the destructor must not signal a
        // pid that may belong to another process.
        pid = -1;
        // Another program may have taken a port between our look and sshd's.
        if (ReadFile(d + "/sshd.log").find("Address already in use") == std::string::npos) {
          *why = "sshd did not start: " + ReadFile(d + "/sshd.log");
          return false;
        }
      }
      // A successful attempt leaves the loop with pid set, so -1 means that all five attempts lost
      // their ports.
      if (pid < 0) {
        *why = "sshd found no free port";
        return false;
      }
      dir.Write("known_hosts", "[127.0.0.1]:" + std::to_string(port) + "," + "[127.0.0.1]:" +
                                   std::to_string(idle_port) + " " + ReadFile(d + "/host_key.pub"));
      return true;
    }

    // The options every client of the test takes: this run's key and host key alone.
    std::vector<std::string> Client(const std::string& program, int at) const {
      const std::string d = dir.path();
      // -F /dev/null keeps the settings of whoever runs the tests out of it, and BatchMode turns
      // what would be a prompt into a failure. ssh takes its port as -p, but scp and sftp as -P.
      return {program,
              "-F",
              "/dev/null",
              "-i",
              d + "/user_key",
              "-o",
              "IdentitiesOnly=yes",
              "-o",
              "BatchMode=yes",
              "-o",
              "UserKnownHostsFile=" + d + "/known_hosts",
              "-o",
              "StrictHostKeyChecking=yes",
              program == "ssh" ? "-p" : "-P",
              std::to_string(at)};
    }

    // Quotes each argument for the shell in the pane: {"ssh", "-p"} becomes 'ssh' '-p'. An
    // argument must not hold a single quote itself, as none is escaped.
    std::string Line(const std::vector<std::string>& argv) const {
      std::string line;
      for (const std::string& arg : argv) line += (line.empty() ? "'" : " '") + arg + "'";
      return line;
    }
  };

  // Runs ssh without a pane and returns what it wrote. Port 0 stands for the main port, and `more`
  // follows the options because it carries the host and any command.
  static ProcessResult Ssh(std::vector<std::string> more, int port = 0) {
    std::vector<std::string> argv = server_->Client("ssh", port ? port : server_->port);
    argv.insert(argv.end(), more.begin(), more.end());
    return RunBriefly(argv);
  }

  std::string Host() const { return server_->user + "@127.0.0.1"; }

  // A pane of 80x26 that runs `ssh -tt` to `port`, then says how ssh ended.
  void Connect(int port) {
    tmux_.emplace(80, 26);
    // Keys typed before the shell has shown its prompt could be lost or garbled.
    ASSERT_TRUE(Eventually([&] { return tmux_->Text().find('$') != std::string::npos; }));
    std::vector<std::string> argv = server_->Client("ssh", port);
    argv.push_back("-tt");
    argv.push_back(Host());
    // The line as typed holds "ssh ended $?" and only the output holds a number, so a search for
    // "ssh ended 0" cannot match the echoed command.
    tmux_->Type("clear; " + server_->Line(argv) + "; echo \"ssh ended $?\"");
  }

  // Polls the pane until the text turns up, since everything in it arrives with a delay. It
  // returns false when the tries run out.
  bool Shows(const std::string& text, int tries = 250) {
    return Eventually([&] { return tmux_->Text().find(text) != std::string::npos; }, tries);
  }

  static inline Server* server_ = nullptr;
  // Holds the reason for a skip or, when failed_ is set, for the failure. Empty means that the
  // tests can run.
  static inline std::string skip_;
  static inline bool failed_ = false;
  std::optional<TmuxSession> tmux_;
};

TEST_F(SshReader, AReaderReadsTheMagazineInTheTerminalSshGives) {
  Connect(server_->port);
  ASSERT_TRUE(Shows("Editorial")) << tmux_->Text();
  // Ctrl+Z and Ctrl+C are keys to a served reader: it is still there to open an article.
  tmux_->SendKeys({"C-z"});
  tmux_->SendKeys({"C-c"});
  tmux_->SendKeys({"Enter"});
  EXPECT_TRUE(Shows("line 20")) << tmux_->Text();
  // The first Esc goes from the article back to the menu, the second ends the reader. Waiting for
  // the menu in between shows that each did its own part.
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(Shows("Editorial"));
  tmux_->SendKeys({"Escape"});
  EXPECT_TRUE(Shows("ssh ended 0")) << tmux_->Text();
}

TEST_F(SshReader, AnIdleReaderIsToldWhyTheSessionEnded) {
  Connect(server_->idle_port);
  ASSERT_TRUE(Shows("Editorial")) << tmux_->Text();
  EXPECT_TRUE(Shows("No key for a while: the reader ends soon unless a key is pressed"))
      << tmux_->Text();
  // This wait gets twice the usual tries because the idle limit has to run out first.
  EXPECT_TRUE(Shows("kesh: no key for 2 seconds: the reader has ended", 500)) << tmux_->Text();
  EXPECT_TRUE(Shows("ssh ended 0")) << tmux_->Text();
}

// A command on ssh's line is never run: kesh is, and needs a terminal.
TEST_F(SshReader, NoCommandReachesAShell) {
  // This file would appear if a shell ran the touch, and also if kesh were given --record from the
  // client's line.
  const std::string planted = server_->dir.path() + "/planted";
  for (const std::string& command : std::vector<std::string>{
           "echo reached a shell; touch " + planted, "/bin/sh -i", "--record " + planted}) {
    // -T asks for no terminal, so kesh refuses to start, and its own message and status 1 prove
    // that it was kesh that ran. The `--` ends ssh's options, so a command such as "--record ..."
    // goes to the server as it stands.
    const ProcessResult run = Ssh({"-T", "--", Host(), command});
    EXPECT_EQ(run.status, 1) << command << ": " << run.err;
    EXPECT_EQ(run.out.find("reached a shell"), std::string::npos) << command;
    EXPECT_NE(run.err.find("kesh: standard input is not a terminal"), std::string::npos)
        << command << ": " << run.err;
  }
  // With a terminal the command is ignored just as well: the reader comes up, and Esc
  // ends it with no record written.
  tmux_.emplace(80, 26);
  ASSERT_TRUE(Eventually([&] { return tmux_->Text().find('$') != std::string::npos; }));
  std::vector<std::string> argv = server_->Client("ssh", server_->port);
  argv.push_back("-tt");
  argv.push_back("--");
  argv.push_back(Host());
  argv.push_back("--record " + planted + "; echo reached a shell");
  tmux_->Type(server_->Line(argv) + "; echo \"ssh ended $?\"");
  ASSERT_TRUE(Shows("Editorial")) << tmux_->Text();
  tmux_->SendKeys({"Escape"});
  EXPECT_TRUE(Shows("ssh ended 0")) << tmux_->Text();
  // The typed command is on the screen too, but there a quote follows "shell". Only the output of
  // a real echo would have the line end right after it.
  EXPECT_EQ(tmux_->Text().find("reached a shell\n"), std::string::npos);
  EXPECT_FALSE(Exists(planted));
}

TEST_F(SshReader, NoChannelButTheSessionOpens) {
  const std::string to_sshd = "127.0.0.1:" + std::to_string(server_->port);
  struct Case {
    std::vector<std::string> args;
    const char* refusal;  // what ssh says of it
  };
  // The cases are a connection from the server outwards, a listening TCP port on it, and a
  // listening Unix socket. ExitOnForwardFailure makes ssh end when refused, where -N alone would
  // leave it waiting until the time limit.
  const Case cases[] = {
      {{"-W", to_sshd}, "administratively prohibited"},
      {{"-N", "-o", "ExitOnForwardFailure=yes", "-R", "0:" + to_sshd},
       "remote port forwarding failed"},
      {{"-N", "-o", "ExitOnForwardFailure=yes", "-R", server_->dir.path() + "/socket:" + to_sshd},
       "remote port forwarding failed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(Host());
    const ProcessResult run = Ssh(args);
    EXPECT_NE(run.status, 0) << c.args[1];
    EXPECT_NE(run.err.find(c.refusal), std::string::npos) << c.args[1] << ": " << run.err;
    // The forwarding target is sshd itself, which greets whoever connects with "SSH-2.0", so that
    // text in the output would mean the channel had opened.
    EXPECT_EQ(run.out.find("SSH-2.0"), std::string::npos) << c.args[1] << ": reached sshd";
  }
  EXPECT_FALSE(Exists(server_->dir.path() + "/socket"));
}

TEST_F(SshReader, NoFileIsWrittenBySshsOwnCopyingTools) {
  const std::string source = server_->dir.Write("source", "a file from outside\n");
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string target;
    std::string input;
  };
  const std::string d = server_->dir.path();
  // scp is tried with its old protocol (-O) and over SFTP (-s), as the two ask the server for
  // different things. With -b - sftp takes its commands from standard input and ends with an error
  // when one fails.
  const Case cases[] = {
      {"scp", {"-O", source, Host() + ":" + d + "/by-scp"}, d + "/by-scp", ""},
      {"scp", {"-s", source, Host() + ":" + d + "/by-scp-sftp"}, d + "/by-scp-sftp", ""},
      {"sftp", {"-b", "-", Host()}, d + "/by-sftp", "put " + source + " " + d + "/by-sftp\n"},
  };
  for (const Case& c : cases) {
    ProcessRun run;
    run.argv = server_->Client(c.program, server_->port);
    run.argv.insert(run.argv.end(), c.args.begin(), c.args.end());
    run.input = c.input;
    run.timeout = std::chrono::seconds(20);
    const ProcessResult result = RunProcess(run);
    EXPECT_NE(result.status, 0) << c.program << " " << c.args[0];
    // The exit status alone could hide a file written before the failure, so the target is looked
    // for as well.
    EXPECT_FALSE(Exists(c.target)) << c.target;
  }
}

}  // namespace
