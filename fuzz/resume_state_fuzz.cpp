// Arbitrary bytes as the text of a reading place (the state file of an issue folder).
//
// The reader either refuses the text with a reason, or gives a state that, written
// out again, reads back as the same state.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/common/resume_state.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "resume_state_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  hosts::ResumeState state;
  std::string why;
  if (!hosts::ParseResumeText(text, &state, &why)) {
    Check(why == "is corrupt" || why == "is from another version", "a refusal without a reason");
    return 0;
  }
  Check(why.empty(), "a reason for a sound text");
  Check(!state.folder.empty(), "a state without its folder");
  hosts::ResumeState again;
  Check(hosts::ParseResumeText(hosts::ResumeText(state), &again, &why),
        "a written state is refused");
  Check(again == state, "a written state reads back as another");
  return 0;
}
