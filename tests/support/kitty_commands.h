// A terminal's side of the graphics protocol, for tests: reads the commands out of
// what a program wrote and keeps the pictures they build, as a terminal would.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_tokens.h"

namespace testing_support {

struct KittyImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;           // rows of width * 3 bytes
  std::map<std::string, std::string> put;  // the keys it was placed with
  int row = 0, column = 0;                 // the cursor's cell when it was placed, from 0
};

class KittyTerminal {
 public:
  // Reads bytes as the program wrote them, in any pieces.
  void Feed(std::string_view bytes);

  const std::map<int, KittyImage>& Images() const { return images_; }
  // The pictures of image `id` after each device attributes question: the updates.
  const std::vector<std::vector<std::uint8_t>>& Updates() const { return updates_; }
  int Questions() const { return questions_; }
  int Commands() const { return commands_; }
  // Every command that was not understood, or whose data did not decode.
  const std::vector<std::string>& Problems() const { return problems_; }
  // The bytes of the payloads as sent (base64), over all commands.
  std::size_t PayloadBytes() const { return payload_bytes_; }

 private:
  void Command(const std::string& keys, const std::string& payload);
  void Csi(const hosts::Token& sequence);

  hosts::TokenStream tokens_{std::size_t{1} << 24};  // a terminal keeps whole commands
  std::string chunk_keys_, chunk_payload_;           // a command arriving in pieces
  bool in_chunks_ = false;
  int cursor_row_ = 0, cursor_column_ = 0, saved_row_ = 0, saved_column_ = 0;
  std::map<int, KittyImage> images_;
  std::vector<std::vector<std::uint8_t>> updates_;
  int questions_ = 0, commands_ = 0;
  std::vector<std::string> problems_;
  std::size_t payload_bytes_ = 0;
};

// The protocol's largest piece of payload in one command.
constexpr std::size_t KittyChunkBytes = 4096;

// Strict base64 (RFC 4648): whole groups of four, the padding the length asks for
// and nowhere else, no bits set past the last byte. False with the reason otherwise.
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>* bytes, std::string* why);

// Base64 and, when `compressed`, zlib undone; false with the reason when either fails.
bool Unpack(const std::string& payload, bool compressed, std::vector<std::uint8_t>* bytes,
            std::string* why);

}  // namespace testing_support
