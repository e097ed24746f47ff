// The terminal takes its characters in UTF-8, and the hint lines come in it.
#pragma once

#include <string>
#include <string_view>

namespace hosts {

void AppendUtf8(char32_t ch, std::string* out);

// How many bytes the character that `lead` starts takes; 0 for a byte that starts
// none.
int Utf8Length(unsigned char lead);
// Whether `second` may come second in the character that `lead` starts: each
// character has one form, and none is a surrogate or past U+10FFFF.
bool Utf8Follows(unsigned char lead, unsigned char second);

// The characters of well-formed UTF-8 text; a byte that starts no character is
// taken as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace hosts
