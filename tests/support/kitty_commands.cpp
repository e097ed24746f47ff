/*
 * Plays the terminal's part in the kitty graphics protocol, so that tests can look at the pictures
 * a program's output would leave behind. Feed cuts the stream into tokens and hands control
 * sequences to Csi and graphics strings to Command, which joins payload pieces, unpacks them and
 * changes the image map. The two sides share the cursor: a placed image records the cell that the
 * last H sequence or restore left. Errors go to the problem list and reading carries on; a command
 * whose data does not decode or fit leaves the pictures as they were.
 */
#include "support/kitty_commands.h"

#include <zlib.h>

#include <sstream>

namespace testing_support {
namespace {

// Splits "a=T,f=24" at the commas, then at the first '=' of each part. A part without '=' is
// dropped, and a repeated key keeps its last value.
std::map<std::string, std::string> Keys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string pair;
  while (std::getline(in, pair, ',')) {
    const std::size_t equals = pair.find('=');
    if (equals != std::string::npos) keys[pair.substr(0, equals)] = pair.substr(equals + 1);
  }
  return keys;
}

// A missing key gives `otherwise`. A key that is present must start with a number, as std::stoi
// throws on other text.
int Number(const std::map<std::string, std::string>& keys, const std::string& key, int otherwise) {
  auto found = keys.find(key);
  return found == keys.end() ? otherwise : std::stoi(found->second);
}

}  // namespace

bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>* bytes, std::string* why) {
  bytes->clear();
  if (text.size() % 4 != 0) {
    *why = "base64 of " + std::to_string(text.size()) + " characters, not whole groups of four";
    return false;
  }
  // Counts two pads at most. A third '=', or one further forward, reaches the alphabet check below
  // and is refused there.
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // `group` holds the latest bits read and `bits` how many of them have not gone out yet. For "TW"
  // the values are 19 and 22: after the second there are 12 bits, the upper 8 go out as 4Dh ('M'),
  // and 4 wait for the next character.
  std::uint32_t group = 0;
  int bits = 0;
  for (std::size_t i = 0; i + padding < text.size(); ++i) {
    const char c = text[i];
    int value;
    if (c >= 'A' && c <= 'Z') {
      value = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      value = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      value = c - '0' + 52;
    } else if (c == '+') {
      value = 62;
    } else if (c == '/') {
      value = 63;
    } else {
      *why = "base64 with '" + std::string(1, c) + "' at " + std::to_string(i);
      return false;
    }
    group = (group << 6 | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes->push_back(static_cast<std::uint8_t>(group >> bits));
    }
  }
  // One byte left over takes two pads, two bytes one: what is left is bits 4 or 2.
  if ((group & ((1u << bits) - 1)) != 0) {
    *why = "base64 with bits set past its last byte";
    // "QQ==" ends with four zero bits and passes; "QR==" gives the same byte 41h but leaves 0001
    // over, so it is refused.
    return false;
  }
  return true;
}

bool Unpack(const std::string& payload, bool compressed, std::vector<std::uint8_t>* bytes,
            std::string* why) {
  if (!DecodeBase64(payload, bytes, why)) return false;
  if (!compressed) return true;
  // zlib must be given the room for its output beforehand. Data that unpacks to more than 16 MiB
  // fails here just like damaged data.
  std::vector<std::uint8_t> out(16 << 20);
  uLongf size = out.size();
  if (uncompress(out.data(), &size, bytes->data(), static_cast<uLong>(bytes->size())) != Z_OK) {
    *why = "data that zlib does not unpack";
    return false;
  }
  // uncompress has set `size` to the length really written, so the unused rest goes.
  out.resize(size);
  *bytes = std::move(out);
  return true;
}

void KittyTerminal::Feed(std::string_view bytes) {
  tokens_.Feed(bytes, [this](const hosts::Token& token) {
    switch (token.kind) {
      case hosts::Token::Kind::Csi:
        Csi(token);
        break;
      case hosts::Token::Kind::Escape:
        // ESC 7 saves the cursor and ESC 8 brings it back; only the position is kept.
        if (token.character == '7') {
          saved_row_ = cursor_row_;
          saved_column_ = cursor_column_;
        } else if (token.character == '8') {
          cursor_row_ = saved_row_;
          cursor_column_ = saved_column_;
        }
        break;
      case hosts::Token::Kind::String:
        if (!token.well_formed) {
          problems_.push_back("an unfinished command");
        } else if (token.marker == '_' && !token.text.empty() && token.text.front() == 'G') {
          const std::string body(token.text.substr(1));
          // In "Ga=T,i=1;AAAA" the keys end at the first semicolon. Without one, the whole body is
          // keys and the payload is empty.
          const std::size_t semicolon = body.find(';');
          Command(body.substr(0, semicolon),
                  semicolon == std::string::npos ? "" : body.substr(semicolon + 1));
        }
        break;
      default:
        break;
    }
  });
}

void KittyTerminal::Csi(const hosts::Token& sequence) {
  if (sequence.final == 'c' && sequence.marker == 0 && sequence.parameters.empty()) {
    ++questions_;
    // The map is ordered, so this copies the image with the lowest id. With no image the question
    // is still counted, but Updates() gains nothing.
    if (auto image = images_.begin(); image != images_.end()) updates_.push_back(image->second.rgb);
  } else if (sequence.final == 'H') {
    // The sequence counts from 1 and the fields from 0: row 5, column 3 becomes 4 and 2.
    cursor_row_ = sequence.Parameter(0, 1) - 1;
    cursor_column_ = sequence.Parameter(1, 1) - 1;
  }
}

void KittyTerminal::Command(const std::string& key_text, const std::string& payload) {
  payload_bytes_ += payload.size();
  std::map<std::string, std::string> keys = Keys(key_text);
  const bool more = Number(keys, "m", 0) == 1;
  // Each piece is at most the protocol's limit, and all but the last whole groups.
  if (payload.size() > KittyChunkBytes) {
    problems_.push_back("a piece of " + std::to_string(payload.size()) + " bytes, over " +
                        std::to_string(KittyChunkBytes));
  }
  if (more && payload.size() % 4 != 0) {
    problems_.push_back("a piece of " + std::to_string(payload.size()) +
                        " bytes before another, not whole groups of four");
  }
  // Later pieces are read for `m` alone. The command's other keys come from its first piece, so
  // they are parsed again once the last piece is in.
  if (in_chunks_) {
    chunk_payload_ += payload;
    if (more) return;
    keys = Keys(chunk_keys_);
  } else if (more) {
    // Returning before the count below makes a command in several pieces count once.
    in_chunks_ = true;
    chunk_keys_ = key_text;
    chunk_payload_ = payload;
    return;
  } else {
    chunk_payload_ = payload;
  }
  in_chunks_ = false;
  ++commands_;
  const std::string action = keys.count("a") ? keys["a"] : "t";
  const int id = Number(keys, "i", 0);
  const bool compressed = keys.count("o") && keys["o"] == "z";
  if (action == "T" || action == "t") {
    KittyImage image;
    image.width = Number(keys, "s", 0);
    image.height = Number(keys, "v", 0);
    std::string why;
    if (!Unpack(chunk_payload_, compressed, &image.rgb, &why)) {
      problems_.push_back("image " + std::to_string(id) + ": " + why);
      return;
    }
    // A missing `f` means 32, which is refused too, so the program has to say 24. An image of 2 by
    // 1 then needs exactly 6 bytes.
    if (Number(keys, "f", 32) != 24 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
      problems_.push_back("image " + std::to_string(id) + " has data of the wrong size");
      return;
    }
    // Only 'T' also places the picture; after 't' the placement keys stay empty and the cell 0, 0.
    if (action == "T") {
      image.put = keys;
      image.row = cursor_row_;
      image.column = cursor_column_;
    }
    images_[id] = std::move(image);
  } else if (action == "f") {
    auto found = images_.find(id);
    // Only frame 1, the picture itself, can be edited, and its image must have been sent before.
    if (found == images_.end() || Number(keys, "r", 0) != 1) {
      problems_.push_back("an edit of a frame that is not there");
      return;
    }
    KittyImage& image = found->second;
    const int x = Number(keys, "x", 0), y = Number(keys, "y", 0);
    const int w = Number(keys, "s", 0), h = Number(keys, "v", 0);
    std::vector<std::uint8_t> part;
    std::string why;
    if (!Unpack(chunk_payload_, compressed, &part, &why)) {
      problems_.push_back("an edit: " + why);
      return;
    }
    // The copy below checks no bounds, so the rectangle and the amount of data must be right by
    // here.
    if (x < 0 || y < 0 || x + w > image.width || y + h > image.height ||
        part.size() != static_cast<std::size_t>(w) * h * 3) {
      problems_.push_back("an edit that does not fit");
      return;
    }
    // Rows are w * 3 bytes in the part but width * 3 in the image, hence one copy for each. In an
    // image 10 wide, an edit at x 2, y 1 starts at byte (1 * 10 + 2) * 3 = 36.
    for (int row = 0; row < h; ++row) {
      std::copy(part.begin() + static_cast<std::ptrdiff_t>(row) * w * 3,
                part.begin() + static_cast<std::ptrdiff_t>(row + 1) * w * 3,
                image.rgb.begin() + (static_cast<std::ptrdiff_t>(y + row) * image.width + x) * 3);
    }
  } else if (action == "q") {
    // A question about what the terminal can do: nothing is kept.
  } else if (action == "d") {
    images_.erase(id);
  } else {
    problems_.push_back("action " + action);
  }
}

}  // namespace testing_support
