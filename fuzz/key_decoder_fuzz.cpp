// Arbitrary terminal bytes through the terminal's key reader and key decoder, read
// the way the terminal host reads them: one input at a time, then whatever has
// already arrived.
//
// Every key decoded is a make code of set 1 with a character the BIOS gives for that
// key under one of its shifts; a string the terminal sends late changes no key; and
// every byte is read but those of a string still open. The reader knows xterm's
// sequences, names that descriptions give and some that no key has, and mouse
// reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/key_reader.h"
#include "hosts/terminal/terminal_tokens.h"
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

// The keys that `bytes` make, the first `cut` of them arriving at once and the rest
// when the reader waits for more.
std::vector<hosts::PcKey> ReadKeys(std::string_view bytes, std::size_t cut, bool described,
                                   const char* mouse_prefix) {
  static const std::vector<hosts::KeySequence> sequences = Sequences();
  hosts::KeyReader reader;
  if (described) {
    reader.Recognise(sequences);
    reader.ReadMouse(mouse_prefix);
  }
  reader.Feed(bytes.substr(0, cut));
  std::string_view later = bytes.substr(cut);
  const auto more = [&] {
    if (later.empty()) return false;
    reader.Feed(later);
    later = {};
    return true;
  };
  const hosts::KeyNamer name_of = [&](std::uint32_t code) { return reader.KeyName(code); };
  std::vector<hosts::PcKey> keys;
  for (;;) {
    std::optional<hosts::TerminalInput> input = reader.Next(more);
    if (!input) {
      if (later.empty()) break;
      more();
      continue;
    }
    const std::optional<hosts::PcKey> key = hosts::DecodeKey(*input, name_of);
    if (!key) continue;
    Check(key->make_code >= 0x01 && key->make_code <= 0x7F, "not a make code");
    Check(BiosGives(*key), "a character the BIOS never gives for the key");
    keys.push_back(*key);
  }
  Check(reader.Empty() && later.empty(), "bytes left unread");
  return keys;
}

// Where the tokens of `bytes` begin, as they come whole.
std::vector<std::size_t> TokenStarts(std::string_view bytes) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < bytes.size();) {
    starts.push_back(at);
    const hosts::Scanned scanned = hosts::ScanToken(bytes.substr(at), false);
    if (scanned.result != hosts::Scanned::Result::Token) break;
    at += scanned.length;
  }
  return starts;
}

}  // namespace

// Input: the first byte says where the bytes after it arrive in two parts, and which
// mouse reports are read; with its bit 1 no key of a description is known, and a
// picture answer that came late is put between two tokens (the second byte says
// which), which must change no key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = data[0] < bytes.size() ? data[0] : bytes.size();
  const bool described = (data[0] & 2) == 0;
  const char* mouse_prefix = (data[0] & 1) != 0 ? "\x1b[<" : "\x1b[M";
  const std::vector<hosts::PcKey> keys = ReadKeys(bytes, cut, described, mouse_prefix);
  if (described || bytes.empty()) return 0;
  const std::vector<std::size_t> starts = TokenStarts(bytes);
  const std::size_t at = starts[static_cast<unsigned char>(bytes[0]) % starts.size()];
  const std::string late = bytes.substr(0, at) + "\x1b_Gi=31;OK\x1b\\" + bytes.substr(at);
  Check(ReadKeys(late, cut, false, mouse_prefix) == keys, "a late answer made keys");
  return 0;
}
