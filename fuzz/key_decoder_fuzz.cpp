// Arbitrary terminal bytes through the terminal's key reader and key decoder, read
// the way the terminal host reads them: a first input, then whatever has already
// arrived.
//
// Every key decoded is a make code of set 1 with a character the BIOS gives for that
// key under one of its shifts, no read gives more keys than the inputs it took, and
// every byte is read.
//
// Input: the first byte says where the bytes after it arrive in two parts; the
// reader knows xterm's sequences, names that descriptions give and some that no key
// has, and mouse reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/key_reader.h"
#include "machine/host.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "key_decoder_fuzz: %s\n", what);
    std::abort();
  }
}

std::vector<hosts::KeySequence> Sequences() {
  return {
      {"\x1b[A", "kcuu1"},   {"\x1b[B", "kcud1"},
      {"\x1b[C", "kcuf1"},   {"\x1b[D", "kcub1"},
      {"\x1bOA", "kcuu1"},   {"\x1bOH", "khome"},
      {"\x1bOF", "kend"},    {"\x1b[5~", "kpp"},
      {"\x1b[6~", "knp"},    {"\x1b[2~", "kich1"},
      {"\x1b[3~", "kdch1"},  {"\x7f", "kbs"},
      {"\x1bOM", "kent"},    {"\x1b[Z", "kcbt"},
      {"\x1bOP", "kf1"},     {"\x1b[24~", "kf12"},
      {"\x1b[1;2P", "kf13"}, {"\x1b[24;5~", "kf36"},
      {"\x1b[1;5A", "kUP5"}, {"\x1b[3;3~", "kDC3"},
      {"\x1bOE", "kb2"},     {"\x1bOx", "ka2"},
      {"\x1bOp", "kpZRO"},   {"\x1bOk", "kpADD"},
      {"\x1b[I", "kxIN"},    {"\x1b[1;9A", "kUP99999999999"},
      {"\x1b[9~", "k"},      {"\x1b[1;2B", "kDN"},
      {"\x1bOl", "kpCMA"},   {"\x1b[1~", "kfnd"},
      {"\x1b[4~", "kslt"},   {"\x1b[E", "kf0"},
  };
}

bool BiosGives(const hosts::PcKey& key) {
  using machine::Shift;
  for (Shift shift : {Shift::None, Shift::Shift, Shift::Ctrl, Shift::Alt}) {
    if (machine::BiosCharacter(key.make_code, shift) == key.character) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = data[0] < bytes.size() ? data[0] : bytes.size();
  static const std::vector<hosts::KeySequence> sequences = Sequences();
  hosts::KeyReader reader;
  reader.Learn(sequences);
  reader.ReadMouse((data[0] & 1) != 0 ? "\x1b[<" : "\x1b[M");
  reader.Take(std::string_view(bytes).substr(0, cut));
  std::string_view later = std::string_view(bytes).substr(cut);
  const auto more = [&] {
    if (later.empty()) return false;
    reader.Take(later);
    later = {};
    return true;
  };
  std::size_t taken = 0;
  const hosts::PendingInput pending = [&]() -> std::optional<hosts::TerminalInput> {
    std::optional<hosts::TerminalInput> next = reader.Next(more);
    if (next) ++taken;
    return next;
  };
  const hosts::KeyNamer name_of = [&](std::uint32_t code) { return reader.KeyName(code); };
  for (;;) {
    std::optional<hosts::TerminalInput> first = reader.Next(more);
    if (!first) {
      if (later.empty()) break;
      more();
      continue;
    }
    if (first->key_code && first->value == hosts::KeyReader::MouseCode) continue;
    taken = 1;
    for (const hosts::PcKey& key : hosts::DecodeKeys(*first, pending, name_of)) {
      Check(key.make_code >= 0x01 && key.make_code <= 0x7F, "not a make code");
      Check(BiosGives(key), "a character the BIOS never gives for the key");
      Check(taken-- > 0, "more keys than inputs");
    }
  }
  Check(reader.Empty() && later.empty(), "bytes left unread");
  return 0;
}
