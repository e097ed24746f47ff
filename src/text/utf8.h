// UTF-8, the one way every layer writes and reads it: each character in its one
// shortest form, no surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kesh::utf8 {

// Appends `ch` (at most U+10FFFF, no surrogate).
void Append(char32_t ch, std::string* out);
std::string Encode(char32_t ch);
// How many bytes `ch` takes.
std::size_t EncodedLength(char32_t ch);

// The character at the start of `text`, read strictly. `length` is 0 when the first
// byte starts no character there: a byte no character starts with, a second form, a
// surrogate, a code point past U+10FFFF, or bytes cut short; `cut_short` then says
// that every byte there could still go on into a character.
struct Decoded {
  char32_t character = 0;
  std::size_t length = 0;
  bool cut_short = false;
};
Decoded DecodeFirst(std::string_view text);

// The characters of `text`, each byte that starts none taken as U+FFFD.
std::u32string Decode(std::string_view text);
// Whether `text` is all characters, each in its one form.
bool Valid(std::string_view text);

}  // namespace kesh::utf8
