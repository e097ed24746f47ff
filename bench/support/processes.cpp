/*
 * Starts helper processes by fork and exec, ends them, and finds the display and program a
 * benchmark needs. StartXvfb builds on Spawn and sets DISPLAY in this process, so programs spawned
 * after it inherit the display. Spawn reports only a failed fork; a program that cannot be run
 * shows up as a child that exits with 127.
 */
#include "support/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace bench_support {

pid_t Spawn(const std::vector<std::string>& argv, const std::string& directory,
            const std::map<std::string, std::string>& env) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(127);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    // The pointers lead into the strings of `argv`, which the child's copy of memory keeps alive
    // until exec.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

pid_t StartXvfb() {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  // Xvfb inherits the pipe's write end across exec and writes its display number and a newline
  // there once it is ready.
  const pid_t pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                           "1280x1024x24", "-nolisten", "tcp"});
  ::close(fds[1]);
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && ::poll(&ready, 1, 10000) > 0) {
    char buffer[16];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) return -1;
  ::setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
  return pid;
}

std::string DefaultKesh() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminating zero, so the length it returns bounds the string.
  if (n <= 0) return "kesh";
  std::string self(path, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/')) + "/../kesh";
}

}  // namespace bench_support
