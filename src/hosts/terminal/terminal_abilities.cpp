#include "hosts/terminal/terminal_abilities.h"

namespace hosts {
namespace {

// The image number of the graphics query; nothing is ever shown under it.
constexpr const char* QueryImage = "i=31";

}  // namespace

GraphicsProtocol ChooseGraphics(GraphicsRequest request, const TerminalAbilities& abilities) {
  switch (request) {
    case GraphicsRequest::Off:
      return GraphicsProtocol::None;
    case GraphicsRequest::Kitty:
      return GraphicsProtocol::Kitty;
    case GraphicsRequest::Sixel:
      return GraphicsProtocol::Sixel;
    case GraphicsRequest::Auto:
      break;
  }
  if (!abilities.keyboard_protocol) return GraphicsProtocol::None;
  if (abilities.kitty_graphics) return GraphicsProtocol::Kitty;
  // Mode 13h needs all 256 colours at once.
  const bool enough_colours = abilities.colour_registers == 0 || abilities.colour_registers >= 256;
  if (abilities.sixel && enough_colours) return GraphicsProtocol::Sixel;
  return GraphicsProtocol::None;
}

void AnswerReader::Feed(std::string_view bytes) {
  tokens_.Feed(bytes, [this](const Token& token) {
    switch (token.kind) {
      case Token::Kind::Csi:
        ReadSequence(token);
        break;
      case Token::Kind::String:
        if (token.well_formed) ReadString(token);
        break;
      default:
        abilities_.typeahead += token.bytes;
        break;
    }
  });
}

void AnswerReader::ReadSequence(const Token& sequence) {
  const char marker = sequence.marker;
  const char final = sequence.final;
  const int count = sequence.ParameterCount();
  const auto number = [&sequence](int index) { return sequence.Parameter(index); };
  if (marker == '?' && final == 'u') {
    abilities_.keyboard_protocol = true;
  } else if (marker == '?' && final == 'y' && sequence.intermediates == "$") {
    // A mode's report: 1 and 3 for set, 2 for reset; 0 (unknown) and 4 (never
    // settable) leave the terminal without that mode.
    if (count >= 2 && number(0) == 69) {
      if (number(1) == 1 || number(1) == 3) abilities_.side_margins = SideMargins::On;
      if (number(1) == 2) abilities_.side_margins = SideMargins::Off;
    }
  } else if (marker == '?' && final == 'c') {
    ++attribute_answers_;
    for (int i = 1; i < count; ++i) {
      if (number(i) == 4) abilities_.sixel = true;
    }
  } else if (marker == '?') {
    // Graphics attributes, when the terminal could tell (status 0); no key has '?'.
    if (final != 'S' || count < 3 || number(1) != 0) return;
    if (number(0) == 1) abilities_.colour_registers = number(2);
    if (number(0) == 2 && count >= 4) {
      abilities_.sixel_width = number(2);
      abilities_.sixel_height = number(3);
    }
  } else if (marker == 0 && final == 't' && count >= 3 && number(0) == 6) {
    abilities_.cell = {number(2), number(1)};
  } else {
    abilities_.typeahead += sequence.bytes;
  }
}

void AnswerReader::ReadString(const Token& string) {
  const std::string_view text = string.text;
  if (string.marker == 'P' && text.substr(0, 2) == ">|") {
    abilities_.version = text.substr(2);
    return;
  }
  if (string.marker != '_' || text.empty() || text.front() != 'G') return;
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) return;
  const std::string_view keys = text.substr(1, semicolon - 1);
  const std::string_view message = text.substr(semicolon + 1);
  bool ours = false;
  std::size_t start = 0;
  while (start <= keys.size()) {
    std::size_t end = keys.find(',', start);
    if (end == std::string_view::npos) end = keys.size();
    if (keys.substr(start, end - start) == QueryImage) ours = true;
    start = end + 1;
  }
  if (ours && message == "OK") abilities_.kitty_graphics = true;
}

bool RepeatsAnyGlyph(std::string_view version) {
  for (std::string_view name : {"XTerm(", "kitty("}) {
    if (version.substr(0, name.size()) == name) return true;
  }
  return false;
}

std::string FirstQuery() {
  // The keyboard's flags, whether mode 69 (left and right margins) is known, and the
  // terminal's name and version.
  return "\x1b[?u\x1b[?69$p\x1b[>0q\x1b[c";
}

std::string PictureQuery(GraphicsRequest request, bool sixel) {
  std::string query;
  // One pixel sent in the escape code itself, only asked about, never stored.
  if (request == GraphicsRequest::Auto)
    query += std::string("\x1b_G") + QueryImage + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  // The colour registers and the largest picture.
  if (request == GraphicsRequest::Sixel || (request == GraphicsRequest::Auto && sixel))
    query += "\x1b[?1;1;0S\x1b[?2;1;0S";
  return query + "\x1b[16t\x1b[c";
}

}  // namespace hosts
