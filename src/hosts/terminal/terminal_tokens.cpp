/*
 * Cuts one token at a time off the front of the bytes a terminal sent, keeping nothing between
 * calls. ScanToken looks at the first byte and, after an Esc, at the second, then handles the
 * token itself or hands it to AltCharacter, Csi or String. A finished token comes back through
 * Whole with a length of at least 1, which the caller skips before scanning again. A wait comes
 * back through Waiting, and the caller scans again from the same start once more bytes are there.
 * TrimOpenString keeps the bytes held for such a wait small while a string is open.
 */
#include "hosts/terminal/terminal_tokens.h"

#include <algorithm>

#include "text/utf8.h"

namespace hosts {
namespace {

constexpr unsigned char Esc = 0x1B;
constexpr unsigned char Bel = 0x07, Can = 0x18, Sub = 0x1A;
// No sequence a terminal sends is longer; one that is ends there.
constexpr std::size_t SequenceLimit = 4096;

// Bytes from 0x80 up are not controls here; they go to the UTF-8 decoder.
bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// DCS, APC, OSC, PM and SOS.
bool StartsString(unsigned char byte) {
  return byte == 'P' || byte == '_' || byte == ']' || byte == '^' || byte == 'X';
}

// The caller fills in the token's other fields first. The token's bytes are a view, so the buffer
// behind `bytes` must outlive it.
Scanned Whole(Scanned scanned, Token::Kind kind, std::string_view bytes, std::size_t length) {
  scanned.result = Scanned::Result::Token;
  scanned.length = length;
  scanned.token.kind = kind;
  scanned.token.bytes = bytes.substr(0, length);
  return scanned;
}

// The length stays 0: nothing is used up, and the token means nothing.
Scanned Waiting(Scanned::Result result) {
  Scanned scanned;
  scanned.result = result;
  return scanned;
}

// Esc and the character at `bytes[1]`, as Alt gives it.
Scanned AltCharacter(std::string_view bytes, bool final) {
  const kesh::utf8::Decoded decoded = kesh::utf8::DecodeFirst(bytes.substr(1));
  if (decoded.length == 0 && decoded.cut_short && !final) return Waiting(Scanned::Result::More);
  Scanned scanned;
  scanned.token.character = decoded.length == 0 ? U'\uFFFD' : decoded.character;
  // A byte that decodes to nothing still counts as one, so the scan moves on. Esc and a two-byte
  // character give 3.
  return Whole(scanned, Token::Kind::Escape, bytes, 1 + std::max<std::size_t>(decoded.length, 1));
}

// Esc [ < 0 ; 12 ; 5 M gives marker '<', the numbers 0, 12 and 5, a count of 3, final 'M' and a
// length of 10.
Scanned Csi(std::string_view bytes, bool final) {
  Scanned scanned;
  Token& token = scanned.token;
  if (bytes.size() == 2) {
    if (!final) return Waiting(Scanned::Result::More);
    token.character = '[';
    return Whole(scanned, Token::Kind::Escape, bytes, 2);
  }
  std::size_t i = 2;
  if (bytes[i] >= '<' && bytes[i] <= '?') token.marker = bytes[i++];
  const std::size_t parameters = i;
  std::size_t intermediates = std::string_view::npos;
  int index = 0, part = 0;
  token.parameter_count = 1;
  const std::size_t end = std::min(bytes.size(), SequenceLimit);
  for (; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x40 && byte <= 0x7E) {
      token.final = static_cast<char>(byte);
      break;
    }
    if (byte >= 0x20 && byte <= 0x2F) {
      if (intermediates == std::string_view::npos) intermediates = i;
      continue;
    }
    if (byte < 0x30 || byte > 0x3F) break;  // a byte of no sequence cuts this one short
    // Only the flag changes: the scan goes on to the final byte, so a malformed sequence is still
    // taken as one token and its rest isn't read as typed text.
    if (intermediates != std::string_view::npos || byte >= '<') {
      token.well_formed = false;
    } else if (byte == ';') {
      ++index;
      part = 0;
      token.parameter_count = std::min(token.parameter_count + 1, Token::NumberCeiling);
    } else if (byte == ':') {
      ++part;
    } else if (index < Token::MaxParameters && part < Token::MaxParts) {
      int& number = token.numbers[index][part];
      // Capping after each digit keeps the next step within an int: at most 10,000,000 * 10 + 9.
      number = std::min(number * 10 + (byte - '0'), Token::NumberCeiling);
      token.given |= std::uint64_t{1} << (index * Token::MaxParts + part);
    }
  }
  if (i == bytes.size() && !final) return Waiting(Scanned::Result::More);
  // The parameters end at the first intermediate: Esc [ ? 1 $ y gives parameters "1" and
  // intermediates "$".
  const std::size_t stop = intermediates == std::string_view::npos ? i : intermediates;
  token.parameters = bytes.substr(parameters, stop - parameters);
  if (intermediates != std::string_view::npos)
    token.intermediates = bytes.substr(intermediates, i - intermediates);
  // A byte that cut the sequence short isn't counted, so it starts the next token.
  return Whole(scanned, Token::Kind::Csi, bytes, token.final != 0 ? i + 1 : i);
}

Scanned String(std::string_view bytes, bool final) {
  Scanned scanned;
  Token& token = scanned.token;
  token.marker = bytes[1];
  // The introducer with nothing after it, for now or before the next Esc, is a
  // letter typed with Alt: a terminal sends a string whole.
  const auto alt = [&] {
    token.character = static_cast<unsigned char>(bytes[1]);
    return Whole(scanned, Token::Kind::Escape, bytes, 2);
  };
  if (bytes.size() == 2) return final ? alt() : Waiting(Scanned::Result::More);
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == Bel || byte == Can || byte == Sub) {
      // CAN and SUB call the string off.
      token.well_formed = byte == Bel;
      token.text = bytes.substr(2, i - 2);
      return Whole(scanned, Token::Kind::String, bytes, i + 1);
    }
    if (byte != Esc) continue;
    // An Esc at the very end may be the first half of Esc \, so it can't be judged until the next
    // byte comes.
    if (i + 1 == bytes.size()) {
      if (i == 2 && final) return alt();
      return Waiting(Scanned::Result::OpenString);
    }
    token.text = bytes.substr(2, i - 2);
    if (bytes[i + 1] == '\\') return Whole(scanned, Token::Kind::String, bytes, i + 2);
    // Another sequence starts: the string was left unfinished.
    if (i == 2) return alt();
    token.well_formed = false;
    // The length stops before the Esc, which starts the next token: Esc ] a b Esc [ gives the text
    // "ab" and a length of 4.
    return Whole(scanned, Token::Kind::String, bytes, i);
  }
  return Waiting(Scanned::Result::OpenString);
}

}  // namespace

int Token::Parameter(int index, int otherwise, int part) const {
  // An empty parameter differs from a written 0: in Esc [ ; 5 H, Parameter(0, 1) is 1 and
  // Parameter(1, 1) is 5.
  return Given(index, part) ? numbers[index][part] : otherwise;
}

bool Token::Given(int index, int part) const {
  // The bounds keep the shift at 15 * 3 + 2 = 47 or less, and keep a part from reading the next
  // parameter's bit.
  if (index < 0 || index >= MaxParameters || part < 0 || part >= MaxParts) return false;
  return ((given >> (index * MaxParts + part)) & 1) != 0;
}

Scanned ScanToken(std::string_view bytes, bool final) {
  if (bytes.empty()) return Waiting(Scanned::Result::More);
  Scanned scanned;
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first != Esc) {
    if (IsControl(first)) {
      scanned.token.character = first;
      return Whole(scanned, Token::Kind::Control, bytes, 1);
    }
    const kesh::utf8::Decoded decoded = kesh::utf8::DecodeFirst(bytes);
    if (decoded.length == 0 && decoded.cut_short && !final) return Waiting(Scanned::Result::More);
    scanned.token.character = decoded.length == 0 ? U'\uFFFD' : decoded.character;
    return Whole(scanned, Token::Kind::Text, bytes, std::max<std::size_t>(decoded.length, 1));
  }
  if (bytes.size() == 1 && !final) return Waiting(Scanned::Result::More);
  const auto second = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : Esc;
  if (bytes.size() == 1 || IsControl(second)) {
    // Esc alone, or before a control or another Esc: the key itself.
    scanned.token.character = Esc;
    return Whole(scanned, Token::Kind::Control, bytes, 1);
  }
  if (second == '[') return Csi(bytes, final);
  if (StartsString(second)) return String(bytes, final);
  if (second == 'O') {
    if (bytes.size() == 2 && !final) return Waiting(Scanned::Result::More);
    // The 0 for a missing byte fails the range test below, so Esc O at the end of input becomes
    // Alt with the letter.
    const auto third = bytes.size() > 2 ? static_cast<unsigned char>(bytes[2]) : 0;
    if (third >= 0x20 && third <= 0x7E) {
      scanned.token.character = third;
      return Whole(scanned, Token::Kind::Ss3, bytes, 3);
    }
    scanned.token.character = 'O';
    return Whole(scanned, Token::Kind::Escape, bytes, 2);
  }
  return AltCharacter(bytes, final);
}

// Call it only when the scan has found no end to the string, since a terminator past the limit
// would be cut off.
void TrimOpenString(std::string* bytes, std::size_t limit) {
  const std::size_t kept = 2 + limit;
  // One byte over is let through, as a text already cut to the limit may carry its Esc there.
  if (bytes->size() <= kept + 1 || static_cast<unsigned char>((*bytes)[0]) != Esc ||
      !StartsString(static_cast<unsigned char>((*bytes)[1])))
    return;
  const bool escape_last = static_cast<unsigned char>(bytes->back()) == Esc;
  bytes->resize(kept);
  if (escape_last) *bytes += static_cast<char>(Esc);
}

}  // namespace hosts
