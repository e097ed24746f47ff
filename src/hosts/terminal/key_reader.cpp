#include "hosts/terminal/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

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

// The token with its views moved from bytes at `from` to the same bytes at `to`.
Token Moved(Token token, const char* from, const char* to) {
  for (std::string_view* view :
       {&token.parameters, &token.intermediates, &token.text, &token.bytes}) {
    if (!view->empty()) *view = std::string_view(to + (view->data() - from), view->size());
  }
  return token;
}

}  // namespace

void KeyReader::Recognise(std::vector<KeySequence> sequences) {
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

void KeyReader::Feed(std::string_view bytes) {
  if (!open_string_.empty()) {
    held_.append(open_string_);
    open_string_.clear();
  }
  held_.append(bytes);
}

void KeyReader::Unread(std::string_view bytes) {
  held_.insert(at_, bytes);
}

std::string KeyReader::ReleaseBytes() {
  std::string bytes = open_string_ + std::string(Held());
  open_string_.clear();
  held_.clear();
  at_ = 0;
  return bytes;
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
    TerminalInput input;
    std::optional<Found> found = ReadOlderMouseReport(final, &input);
    if (!found) found = ReadKey(final, &input);
    if (!found) found = ReadToken(final, &input);
    switch (*found) {
      case Found::Input:
        return input;
      case Found::Partial:
        final = !more();
        break;
      case Found::Skipped:
        final = false;
        break;
    }
  }
}

std::optional<KeyReader::Found> KeyReader::ReadOlderMouseReport(bool final, TerminalInput* input) {
  const std::string_view prefix = mouse_prefix_;
  if (prefix.empty() || prefix.back() == '<') return std::nullopt;
  const std::string_view held = Held();
  if (held.size() < prefix.size()) {
    if (!final && prefix.starts_with(held)) return Found::Partial;
    return std::nullopt;
  }
  if (!held.starts_with(prefix)) return std::nullopt;
  // Three bytes, each its value plus 32: the button, the column and the row, 1-based.
  const std::size_t length = prefix.size() + 3;
  if (held.size() < length) {
    if (!final) return Found::Partial;
    Drop(held.size());
    return Found::Skipped;
  }
  const int bits = static_cast<unsigned char>(held[prefix.size()]) - 32;
  const int column = static_cast<unsigned char>(held[prefix.size() + 1]) - 33;
  const int row = static_cast<unsigned char>(held[prefix.size() + 2]) - 33;
  Drop(length);
  if ((bits & 64) == 0 && (bits & 3) == 3) return Found::Skipped;
  if (bits < 0 || (bits & ~KnownBits) != 0) return Found::Skipped;
  mouse_ = MouseReport{row, column, ButtonOf(bits)};
  input->kind = TerminalInput::Kind::Mouse;
  return Found::Input;
}

std::optional<KeyReader::Found> KeyReader::ReadKey(bool final, TerminalInput* input) {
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
  if (best_length == 0) return std::nullopt;
  Drop(best_length);
  input->kind = TerminalInput::Kind::Key;
  input->code = static_cast<std::uint32_t>(best);
  return Found::Input;
}

KeyReader::Found KeyReader::ReadToken(bool final, TerminalInput* input) {
  const std::string_view held = Held();
  const Scanned scanned = ScanToken(held, final);
  switch (scanned.result) {
    case Scanned::Result::More:
      return Found::Partial;
    case Scanned::Result::OpenString:
      if (!final) return Found::Partial;
      // Its end comes with later bytes, read after it; but one that keeps not coming
      // is given up, so that keys typed after what only looked like a string's start
      // (Alt+P and a letter at once) are not lost for good.
      if (++string_waits_ > OpenStringWaits) {
        open_string_.clear();
      } else {
        open_string_.assign(held);
        TrimOpenString(&open_string_);
      }
      Drop(held.size());
      return Found::Skipped;
    case Scanned::Result::Token:
      break;
  }
  string_waits_ = 0;
  const Token& token = scanned.token;
  if (token.kind == Token::Kind::String) {
    Drop(scanned.length);
    return Found::Skipped;
  }
  if (token.kind == Token::Kind::Csi && !mouse_prefix_.empty() && mouse_prefix_.back() == '<' &&
      held.starts_with(mouse_prefix_)) {
    const Found found = ReadMouseReport(token, input);
    Drop(scanned.length);
    return found;
  }
  last_.assign(held.substr(0, scanned.length));
  input->token = Moved(token, held.data(), last_.data());
  const bool character = token.kind == Token::Kind::Text || token.kind == Token::Kind::Control;
  input->kind = character ? TerminalInput::Kind::Character : TerminalInput::Kind::Sequence;
  Drop(scanned.length);
  return Found::Input;
}

// Button;column;row, 1-based, then M for a press or m for a release.
KeyReader::Found KeyReader::ReadMouseReport(const Token& report, TerminalInput* input) {
  const bool numbers_only = std::all_of(report.parameters.begin(), report.parameters.end(),
                                        [](char c) { return c == ';' || (c >= '0' && c <= '9'); });
  if (report.final != 'M' || !report.well_formed || !report.intermediates.empty() ||
      !numbers_only || report.ParameterCount() != 3)
    return Found::Skipped;
  const int bits = report.Parameter(0);
  if ((bits & ~KnownBits) != 0) return Found::Skipped;
  mouse_ = MouseReport{report.Parameter(2) - 1, report.Parameter(1) - 1, ButtonOf(bits)};
  input->kind = TerminalInput::Kind::Mouse;
  return Found::Input;
}

bool KeyReader::FeedFrom(int fd, int timeout_ms) {
  pollfd input{fd, POLLIN, 0};
  if (::poll(&input, 1, timeout_ms) <= 0 || (input.revents & POLLIN) == 0) return false;
  char bytes[4096];
  const ssize_t n = ::read(fd, bytes, sizeof bytes);
  if (n <= 0) return false;
  Feed(std::string_view(bytes, static_cast<std::size_t>(n)));
  return true;
}

std::optional<TerminalInput> KeyReader::NextFrom(int fd, int escape_delay_ms) {
  if (Empty()) FeedFrom(fd, 0);
  return Next([this, fd, escape_delay_ms] { return FeedFrom(fd, escape_delay_ms); });
}

}  // namespace hosts
