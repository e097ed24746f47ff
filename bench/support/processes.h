// The processes a benchmark runs beside itself: programs started with their output
// thrown away, ended with SIGTERM, an Xvfb of their own, and the kesh of this build.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace bench_support {

// Starts `argv` in `directory` (this one when empty) with `env` added to its
// environment, standard input and output on /dev/null.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& directory = "",
            const std::map<std::string, std::string>& env = {});

// Sends SIGTERM and waits for the process to end.
void Stop(pid_t pid);

// Xvfb on a display number of its own choosing, 1280x1024; DISPLAY is set for what
// follows. -1 when it did not start.
pid_t StartXvfb();

// The kesh beside this build's bench folder, or "kesh" from PATH when this program
// cannot tell where it is.
std::string DefaultKesh();

}  // namespace bench_support
