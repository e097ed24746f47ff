#include "hosts/common/session_script.h"

#include "hosts/common/key_names.h"
#include "machine/host.h"

namespace hosts {
namespace {

// Lines of a dozen tokens or so, so that the file reads.
class Writer {
 public:
  void Token(const std::string& token) {
    if (on_line_ == TokensPerLine) EndLine();
    text_ += on_line_ ? " " : "";
    text_ += token;
    ++on_line_;
  }
  void Frames(std::uint64_t count) {
    while (count > 0) {
      const std::uint64_t n = count < MaxFramesPerToken ? count : MaxFramesPerToken;
      Token("frames:" + std::to_string(n));
      count -= n;
    }
  }
  void Comment(const std::string& text) {
    EndLine();
    text_ += "# " + text + "\n";
  }
  std::string Finish() {
    EndLine();
    return std::move(text_);
  }

 private:
  static constexpr int TokensPerLine = 12;
  void EndLine() {
    if (on_line_ != 0) text_ += "\n";
    on_line_ = 0;
  }
  std::string text_;
  int on_line_ = 0;
};

}  // namespace

void SessionRecord::Press(std::uint8_t make_code, std::uint8_t character, std::uint64_t refreshes,
                          std::uint64_t wait) {
  entries_.push_back({Entry::Kind::Press, make_code, character, refreshes, wait, {}});
}

void SessionRecord::Release(std::uint8_t make_code, std::uint64_t refreshes, std::uint64_t wait) {
  entries_.push_back({Entry::Kind::Release, make_code, 0, refreshes, wait, {}});
}

void SessionRecord::Note(const std::string& text, std::uint64_t refreshes) {
  entries_.push_back({Entry::Kind::Note, 0, 0, refreshes, 0, text});
}

std::string SessionRecord::Script(std::uint64_t final_refreshes) const {
  Writer out;
  out.Comment("A recorded kesh session; replay it with: kesh --headless --script FILE");
  std::uint64_t refreshes = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    out.Frames(entry.refreshes - refreshes);
    refreshes = entry.refreshes;
    switch (entry.kind) {
      case Entry::Kind::Note:
        out.Comment(entry.text);
        break;
      case Entry::Kind::Press: {
        // A press and its release in one wait, with no refresh between, are a tap:
        // the headless host applies both halves of a tap in the same wait.
        const bool tap = i + 1 < entries_.size() && entries_[i + 1].kind == Entry::Kind::Release &&
                         entries_[i + 1].make_code == entry.make_code &&
                         entries_[i + 1].wait == entry.wait &&
                         entries_[i + 1].refreshes == entry.refreshes;
        const std::string key = KeyToken(entry.make_code, entry.character);
        if (tap) {
          out.Token(key);
          ++i;
        } else {
          out.Token("down:" + key);
        }
        break;
      }
      case Entry::Kind::Release:
        out.Token("up:" + KeyName(entry.make_code));
        break;
    }
  }
  out.Frames(final_refreshes - refreshes);
  return out.Finish();
}

}  // namespace hosts
