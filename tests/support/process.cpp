/*
 * Runs a program with its standard streams tied to files in a fresh temporary folder. The input is
 * written in full before the fork and the output is read after the child has been reaped, so
 * neither side can stall on a full pipe. The files and the folder are then removed and the texts
 * returned with the decoded status.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The child's environment, made before the fork so the child only execs.
std::vector<std::string> Environment(const ProcessRun& run) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // A variable named in either list is dropped here, and the set ones are appended below, so a
    // name in both lists ends up set.
    bool replaced = false;
    for (const std::string& unset : run.unset_env) replaced |= unset == name;
    for (const auto& [set, value] : run.set_env) replaced |= set == name;
    if (!replaced) env.push_back(text);
  }
  for (const auto& [name, value] : run.set_env) env.push_back(name + "=" + value);
  return env;
}

// The pointers borrow the strings' own buffers, so `strings` must outlive them unchanged; exec
// finds the end by the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProcessResult RunProcess(const ProcessRun& run) {
  char dir[] = "/tmp/kesh-process-XXXXXX";
  if (::mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string in_path = std::string(dir) + "/in", out_path = std::string(dir) + "/out",
                    err_path = std::string(dir) + "/err";
  std::ofstream(in_path, std::ios::binary) << run.input;
  std::vector<std::string> argv = run.argv, env = Environment(run);
  std::vector<char*> arg_pointers = Pointers(argv), env_pointers = Pointers(env);

  const pid_t child = ::fork();
  if (child == 0) {
    if (!run.directory.empty() && ::chdir(run.directory.c_str()) != 0) ::_exit(126);
    ::dup2(::open(in_path.c_str(), O_RDONLY), 0);
    ::dup2(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    ::execvpe(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    ::_exit(127);
  }
  int status = 0;
  bool timed_out = false;
  if (run.timeout.count() == 0) {
    ::waitpid(child, &status, 0);
  } else {
    const auto until = std::chrono::steady_clock::now() + run.timeout;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= until) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ProcessResult result;
  // Exit code 3 gives 3 and an end by SIGTERM (15) gives 143; a run killed here for its timeout
  // gives -1 rather than SIGKILL's 137.
  result.status = timed_out ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = Slurp(out_path);
  result.err = Slurp(err_path);
  for (const std::string& path : {in_path, out_path, err_path}) ::unlink(path.c_str());
  ::rmdir(dir);
  return result;
}

}  // namespace testing_support
