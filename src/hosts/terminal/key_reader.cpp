#include "hosts/terminal/key_reader.h"

#include <algorithm>
#include <utility>

#include "hosts/terminal/utf8.h"

namespace hosts {
namespace {

bool IsControl(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7F;
}

// The button bits of a report: 64 marks the wheel, 32 a motion, 4, 8 and 16 the
// modifiers held, the two lowest bits which button, 3 for a release in the older
// reports. 128 and up are the buttons past the wheel's (back, forward), which are
// none of the three.
constexpr int KnownBits = 64 | 16 | 8 | 4 | 3;

MouseReport::What ButtonOf(int bits) {
  using What = MouseReport::What;
  if ((bits & 64) != 0) {
    switch (bits & 3) {
      case 0:
        return What::WheelUp;
      case 1:
        return What::WheelDown;
      default:
        return What::Other;
    }
  }
  switch (bits & 3) {
    case 0:
      return What::Left;
    case 1:
      return What::Middle;
    case 2:
      return What::Right;
    default:
      return What::Other;
  }
}

}  // namespace

void KeyReader::Learn(std::vector<KeySequence> sequences) {
  std::erase_if(sequences, [](const KeySequence& sequence) {
    if (sequence.bytes.empty()) return true;
    // Descriptions of terminals in their 8-bit mode start keys with C1 controls
    // (CSI as 9Bh), which start no character of UTF-8.
    const auto first = static_cast<unsigned char>(sequence.bytes.front());
    return !IsControl(sequence.bytes.front()) && !(first >= 0x80 && first <= 0x9F);
  });
  sequences_ = std::move(sequences);
}

void KeyReader::ReadMouse(std::string prefix) {
  mouse_prefix_ = std::move(prefix);
}

void KeyReader::Take(std::string_view bytes) {
  held_.append(bytes);
}

void KeyReader::Unread(std::string_view bytes) {
  held_.insert(at_, bytes);
}

std::string KeyReader::KeyName(std::uint32_t code) const {
  return code < sequences_.size() ? sequences_[code].name : std::string();
}

void KeyReader::Drop(std::size_t bytes) {
  at_ += bytes;
  if (at_ >= held_.size()) {
    held_.clear();
    at_ = 0;
  } else if (at_ > 4096 && at_ * 2 > held_.size()) {
    // A long paste is read from the front: what is read goes now and then.
    held_.erase(0, at_);
    at_ = 0;
  }
}

std::optional<TerminalInput> KeyReader::Next(const std::function<bool()>& more) {
  bool final = false;
  for (;;) {
    if (Held().empty()) return std::nullopt;
    std::optional<TerminalInput> input;
    Found found = ReadMouseReport(final, &input);
    if (found == Found::None) found = ReadKey(final, &input);
    if (found == Found::None) found = ReadCharacter(final, &input);
    switch (found) {
      case Found::Input:
        return input;
      case Found::Partial:
        final = !more();
        break;
      case Found::Skipped:
      case Found::None:
        final = false;
        break;
    }
  }
}

KeyReader::Found KeyReader::ReadMouseReport(bool final, std::optional<TerminalInput>* input) {
  if (mouse_prefix_.empty()) return Found::None;
  const std::string_view held = Held();
  const std::string_view prefix = mouse_prefix_;
  if (held.size() < prefix.size())
    return !final && prefix.starts_with(held) ? Found::Partial : Found::None;
  if (!held.starts_with(prefix)) return Found::None;
  int bits = 0, column = 0, row = 0;
  if (prefix.back() == '<') {
    // Button;column;row, 1-based, then M for a press or m for a release.
    static constexpr int Ceiling = 100000;
    int values[3] = {0, 0, 0};
    int count = 1;
    bool well_formed = true;
    std::size_t i = prefix.size();
    for (; i < held.size(); ++i) {
      const char byte = held[i];
      if (byte >= '0' && byte <= '9') {
        if (count <= 3)
          values[count - 1] = std::min(values[count - 1] * 10 + (byte - '0'), Ceiling);
      } else if (byte == ';') {
        ++count;
      } else if (byte >= 0x20 && byte <= 0x3F) {
        well_formed = false;
      } else {
        break;
      }
    }
    if (i == held.size()) {
      if (!final) return Found::Partial;
      Drop(i);
      return Found::Skipped;
    }
    const char end = held[i];
    // A byte that ends no report starts what comes next.
    if (IsControl(end) || static_cast<unsigned char>(end) > 0x7E) {
      Drop(i);
      return Found::Skipped;
    }
    Drop(i + 1);
    if (end != 'M' || !well_formed || count != 3) return Found::Skipped;
    bits = values[0];
    column = values[1] - 1;
    row = values[2] - 1;
  } else {
    // Three bytes, each its value plus 32: the button, the column and the row, 1-based.
    const std::size_t length = prefix.size() + 3;
    if (held.size() < length) {
      if (!final) return Found::Partial;
      Drop(held.size());
      return Found::Skipped;
    }
    bits = static_cast<unsigned char>(held[prefix.size()]) - 32;
    column = static_cast<unsigned char>(held[prefix.size() + 1]) - 33;
    row = static_cast<unsigned char>(held[prefix.size() + 2]) - 33;
    Drop(length);
    if ((bits & 64) == 0 && (bits & 3) == 3) return Found::Skipped;
  }
  if (bits < 0 || (bits & ~KnownBits) != 0) return Found::Skipped;
  mouse_ = MouseReport{row, column, ButtonOf(bits)};
  *input = TerminalInput{true, MouseCode};
  return Found::Input;
}

KeyReader::Found KeyReader::ReadKey(bool final, std::optional<TerminalInput>* input) {
  const std::string_view held = Held();
  std::size_t best = 0, best_length = 0;
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    const std::string_view bytes = sequences_[i].bytes;
    if (bytes.size() > held.size()) {
      if (!final && bytes.starts_with(held)) return Found::Partial;
    } else if (bytes.size() > best_length && held.starts_with(bytes)) {
      best = i;
      best_length = bytes.size();
    }
  }
  if (best_length == 0) return Found::None;
  Drop(best_length);
  *input = TerminalInput{true, static_cast<std::uint32_t>(best)};
  return Found::Input;
}

KeyReader::Found KeyReader::ReadCharacter(bool final, std::optional<TerminalInput>* input) {
  const std::string_view held = Held();
  const auto lead = static_cast<unsigned char>(held.front());
  const auto length = static_cast<std::size_t>(Utf8Length(lead));
  std::size_t whole = 1;
  while (whole < length && whole < held.size()) {
    const auto next = static_cast<unsigned char>(held[whole]);
    if (whole == 1 ? !Utf8Follows(lead, next) : (next & 0xC0) != 0x80) break;
    ++whole;
  }
  if (length > 1 && whole == held.size() && whole < length && !final) return Found::Partial;
  if (length <= 1 || whole < length) {
    // A byte that starts no character, or one whose character was cut short, is read
    // as the byte it is.
    Drop(1);
    *input = TerminalInput{false, lead};
    return Found::Input;
  }
  char32_t ch = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k)
    ch = (ch << 6) | (static_cast<unsigned char>(held[k]) & 0x3F);
  Drop(length);
  *input = TerminalInput{false, static_cast<std::uint32_t>(ch)};
  return Found::Input;
}

}  // namespace hosts
