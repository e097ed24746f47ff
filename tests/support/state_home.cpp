// Every kesh a test starts keeps where its reading left off in a state folder of
// this test process, never in the home of whoever runs the tests.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testing_support {
namespace {

class StateHome {
 public:
  StateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kesh-state-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    ::setenv("XDG_STATE_HOME", path_.c_str(), 1);
  }
  ~StateHome() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

const StateHome state_home;

}  // namespace
}  // namespace testing_support
