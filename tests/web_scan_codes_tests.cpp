// The page's table of make codes, in its own language, against the machine's named
// ones: each physical key the browser names (by KeyboardEvent.code) gives the code of
// the PC key in its place.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "machine/scan_codes.h"

namespace {

namespace scan = machine::scan;

// The keys a browser names, as their PC keys; the grey cursor block and the keypad's
// Enter and / send the code of the key they double.
const std::map<std::string, std::uint8_t>& BrowserKeys() {
  // Built on the first call and kept, so both uses in the test see the same map. The browser's
  // name is the map's key because several names share one code: Numpad7 and Home both give
  // scan::Home. The initializer keeps the first of two entries with the same name and reports
  // nothing.
  static const std::map<std::string, std::uint8_t> keys = {
      {"Escape", scan::Esc},
      {"Digit1", scan::Digit1},
      {"Digit2", scan::Digit2},
      {"Digit3", scan::Digit3},
      {"Digit4", scan::Digit4},
      {"Digit5", scan::Digit5},
      {"Digit6", scan::Digit6},
      {"Digit7", scan::Digit7},
      {"Digit8", scan::Digit8},
      {"Digit9", scan::Digit9},
      {"Digit0", scan::Digit0},
      {"Minus", scan::Minus},
      {"Equal", scan::Equals},
      {"Backspace", scan::Backspace},
      {"Tab", scan::Tab},
      {"KeyQ", scan::Q},
      {"KeyW", scan::W},
      {"KeyE", scan::E},
      {"KeyR", scan::R},
      {"KeyT", scan::T},
      {"KeyY", scan::Y},
      {"KeyU", scan::U},
      {"KeyI", scan::I},
      {"KeyO", scan::O},
      {"KeyP", scan::P},
      {"BracketLeft", scan::LeftBracket},
      {"BracketRight", scan::RightBracket},
      {"Enter", scan::Enter},
      {"KeyA", scan::A},
      {"KeyS", scan::S},
      {"KeyD", scan::D},
      {"KeyF", scan::F},
      {"KeyG", scan::G},
      {"KeyH", scan::H},
      {"KeyJ", scan::J},
      {"KeyK", scan::K},
      {"KeyL", scan::L},
      {"Semicolon", scan::Semicolon},
      {"Quote", scan::Apostrophe},
      {"Backquote", scan::Grave},
      {"Backslash", scan::Backslash},
      {"KeyZ", scan::Z},
      {"KeyX", scan::X},
      {"KeyC", scan::C},
      {"KeyV", scan::V},
      {"KeyB", scan::B},
      {"KeyN", scan::N},
      {"KeyM", scan::M},
      {"Comma", scan::Comma},
      {"Period", scan::Period},
      {"Slash", scan::Slash},
      {"Space", scan::Space},
      {"IntlBackslash", scan::Key102},
      {"F1", scan::F1},
      {"F2", scan::F2},
      {"F3", scan::F3},
      {"F4", scan::F4},
      {"F5", scan::F5},
      {"F6", scan::F6},
      {"F7", scan::F7},
      {"F8", scan::F8},
      {"F9", scan::F9},
      {"F10", scan::F10},
      {"F11", scan::F11},
      {"F12", scan::F12},
      {"NumpadMultiply", scan::KeypadStar},
      {"Numpad7", scan::Home},
      {"Numpad8", scan::Up},
      {"Numpad9", scan::PgUp},
      {"NumpadSubtract", scan::KeypadMinus},
      {"Numpad4", scan::Left},
      {"Numpad5", scan::Keypad5},
      {"Numpad6", scan::Right},
      {"NumpadAdd", scan::KeypadPlus},
      {"Numpad1", scan::End},
      {"Numpad2", scan::Down},
      {"Numpad3", scan::PgDn},
      {"Numpad0", scan::Ins},
      {"NumpadDecimal", scan::Del},
      {"Insert", scan::Ins},
      {"Delete", scan::Del},
      {"Home", scan::Home},
      {"End", scan::End},
      {"PageUp", scan::PgUp},
      {"PageDown", scan::PgDn},
      {"ArrowUp", scan::Up},
      {"ArrowLeft", scan::Left},
      {"ArrowDown", scan::Down},
      {"ArrowRight", scan::Right},
      {"NumpadEnter", scan::Enter},
      {"NumpadDivide", scan::Slash},
  };
  return keys;
}

// The comparison runs both ways: the loop over BrowserKeys finds missing and wrong codes, and the
// sizes compared at the end find names that are extra on the page. The script is read as text and
// not run.
TEST(PageScanCodes, EachKeyOfThePageGivesTheMachinesCode) {
  std::ifstream in(std::string(KESH_SOURCE_DIR) + "/src/hosts/web/scan_codes.js");
  ASSERT_TRUE(in) << "the page's table is not there";
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  // An entry is a bare name, a colon, one space and exactly two hex digits: "Name: 0x1C" gives
  // "Name" and "1C". A quoted name, other spacing or a third digit does not match, so a change in
  // the script's layout shows up here as missing keys.
  const std::regex entry(R"(\b([A-Za-z0-9]+): 0x([0-9a-fA-F]{2})\b)");
  std::map<std::string, int> found;
  // The iterator points into source and at entry, so both are named variables that outlive the
  // loop.
  for (auto it = std::sregex_iterator(source.begin(), source.end(), entry);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    // Counted before the assignment below, which would create the name. On a repeat the later code
    // replaces the earlier one.
    EXPECT_EQ(found.count(name), 0u) << name << " stands twice";
    found[name] = std::stoi((*it)[2], nullptr, 16);
  }
  for (const auto& [name, make_code] : BrowserKeys()) {
    SCOPED_TRACE(name);
    // Stops the test at the first missing name, since found[name] below would otherwise insert it
    // with code 0 and upset the final count.
    ASSERT_EQ(found.count(name), 1u) << "the page has no code for it";
    EXPECT_EQ(found[name], make_code);
  }
  // By now each expected name has been found, so equal sizes mean equal sets of names.
  EXPECT_EQ(found.size(), BrowserKeys().size()) << "the page names keys the machine does not";
}

}  // namespace
