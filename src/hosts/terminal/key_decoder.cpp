/*
 * Turns one piece of terminal input into a PC key, a make code with its BIOS character, or into
 * nothing when no key matches. DecodeKey chooses the path by the input's kind: plain characters go
 * by their code, key codes by the name the caller's KeyNamer gives them, and escape sequences by
 * their final character and first parameter. Whatever the path, a match is built by Key, so the
 * character follows from the make code and shift rather than from the bytes received. Nothing is
 * kept between calls.
 */
#include "hosts/terminal/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "machine/host.h"

namespace hosts {
namespace {

using machine::Shift;
namespace scan = machine::scan;

using scan::Backspace;
using scan::Del;
using scan::Ins;
using scan::Keypad5;
using scan::KeypadMinus;
using scan::KeypadPlus;
using scan::KeypadStar;
using scan::Slash;
using scan::Tab;
constexpr char32_t Esc = 0x1B;  // the character

// The character is looked up for the shift given here, so a caller that drops a modifier also gets
// the unshifted character.
PcKey Key(std::uint8_t make_code, Shift shift = Shift::None) {
  return {make_code, machine::BiosCharacter(make_code, shift)};
}

using scan::F1;
using scan::FunctionKey;

// The key, and the shift it needs, that types an ASCII character on a US keyboard.
std::optional<PcKey> Typed(std::uint32_t ch, bool alt, Shift held = Shift::None) {
  std::uint8_t make;
  Shift shift;
  // The range test must come before the cast, which would cut 0x141 down to 0x41 and type an 'A'.
  if (ch > 0xFF || !machine::KeyTyping(static_cast<std::uint8_t>(ch), &make, &shift))
    return std::nullopt;
  // Alt wins over `held`, and `held` over the shift the character itself needs: a backslash with
  // Ctrl held gives Ctrl with that key, whatever shift it is typed with.
  return Key(make, alt ? Shift::Alt : held == Shift::None ? shift : held);
}

std::optional<PcKey> FromCharacter(std::uint32_t ch) {
  switch (ch) {
    case Esc:
      return Key(scan::Esc);
    case '\r':
      return Key(scan::Enter);
    case '\n':
      return Key(scan::Enter, Shift::Ctrl);  // Ctrl+Enter gives the line feed
    case '\t':
      return Key(Tab);
    case 0x08:
    case 0x7F:
      return Key(Backspace);
    case 0x00:
      return Key(scan::Space, Shift::Ctrl);
    case 0x1C:
      // The control codes past Ctrl+Z have no letter, so each is named by the key that gives it
      // together with Ctrl.
      return Typed('\\', false, Shift::Ctrl);
    case 0x1D:
      return Typed(']', false, Shift::Ctrl);
    case 0x1E:
      return Typed('6', false, Shift::Ctrl);
    case 0x1F:
      return Typed('-', false, Shift::Ctrl);
    default:
      break;
  }
  // 0x03 becomes 'a' + 3 - 1, which is 'c', hence Ctrl+C. Codes 0x08, 0x09, 0x0A and 0x0D never
  // get here: the switch has already made them Backspace, Tab, Ctrl+Enter and Enter.
  if (ch >= 0x01 && ch <= 0x1A) return Typed('a' + ch - 1, false, Shift::Ctrl);
  if (ch >= 0x20 && ch < 0x7F) return Typed(ch, false);
  return std::nullopt;
}

// A row has no room for a shift, so what these tables find is always the plain key.
struct NamedKey {
  std::string_view name;
  std::uint8_t make_code;
};

// The keypad's keys that terminal descriptions name beyond the standard ones.
constexpr NamedKey KeypadNames[] = {
    {"ka2", scan::Up},      {"kb1", scan::Left},   {"kb3", scan::Right}, {"kc2", scan::Down},
    {"kp5", Keypad5},       {"kpZRO", Ins},        {"kpDOT", Del},       {"kpADD", KeypadPlus},
    {"kpSUB", KeypadMinus}, {"kpMUL", KeypadStar}, {"kpDIV", Slash},
};

// The cursor keys with modifiers, by name less the modifier digit: kUP5 is Ctrl+Up.
constexpr NamedKey ModifiedNames[] = {
    {"kUP", scan::Up},    {"kDN", scan::Down}, {"kLFT", scan::Left}, {"kRIT", scan::Right},
    {"kHOM", scan::Home}, {"kEND", scan::End}, {"kPRV", scan::PgUp}, {"kNXT", scan::PgDn},
    {"kIC", Ins},         {"kDC", Del},
};

std::optional<PcKey> FromName(std::string_view name) {
  // Whole names are tried first because some end in a digit that belongs to them: "kp5" would be
  // cut to "kp" below and match nothing.
  for (const NamedKey& entry : KeypadNames) {
    if (entry.name == name) return Key(entry.make_code);
  }
  while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.remove_suffix(1);
  // "kUP5" arrives here as "kUP" and gives plain Up; the modifier digit is dropped, not turned
  // into a shift.
  for (const NamedKey& entry : ModifiedNames) {
    if (entry.name == name) return Key(entry.make_code);
  }
  return std::nullopt;
}

// The keys of the terminal's description by their capability's standard name.
constexpr NamedKey StandardNames[] = {
    {"kcuu1", scan::Up},   {"kri", scan::Up},      {"kcud1", scan::Down}, {"kind", scan::Down},
    {"kcub1", scan::Left}, {"kcuf1", scan::Right}, {"khome", scan::Home}, {"ka1", scan::Home},
    {"kfnd", scan::Home},  {"kend", scan::End},    {"kc1", scan::End},    {"kslt", scan::End},
    {"kpp", scan::PgUp},   {"ka3", scan::PgUp},    {"knp", scan::PgDn},   {"kc3", scan::PgDn},
    {"kb2", Keypad5},      {"kbeg", Keypad5},      {"kich1", Ins},        {"kdch1", Del},
    {"kbs", Backspace},    {"kent", scan::Enter},
};

std::optional<PcKey> FromKeyCode(std::uint32_t code, const KeyNamer& name_of) {
  if (!name_of) return std::nullopt;
  // `view` and `digits` point into this string, so it has to live until the function returns.
  const std::string name = name_of(code);
  const std::string_view view = name;
  // Terminals give the shifted and controlled F-keys as F13 and up.
  const std::string_view digits = view.starts_with("kf") ? view.substr(2) : std::string_view();
  // "kfnd" also starts with "kf" but fails the digit test, and so still reaches StandardNames. Two
  // digits at most keep the number small.
  if (!digits.empty() && digits.size() <= 2 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int number = 0;
    for (char digit : digits) number = number * 10 + (digit - '0');
    if (number < 1 || number > 63) return std::nullopt;
    // Every twelve numbers start again at F1: 12 gives F12, while 13 gives (13 - 1) % 12 + 1 = 1,
    // F1 without its modifier.
    return Key(FunctionKey((number - 1) % 12 + 1));
  }
  // Handled apart from the table since it needs Shift.
  if (view == "kcbt") return Key(Tab, Shift::Shift);
  for (const NamedKey& entry : StandardNames) {
    if (entry.name == view) return Key(entry.make_code);
  }
  return FromName(view);
}

// ESC O x: the keypad in application mode, and the cursor and F1-F4 keys of some
// terminals, when the terminal description does not list them.
std::optional<PcKey> FromSs3(std::uint32_t final) {
  static constexpr struct {
    char final;
    std::uint8_t make_code;
  } Keys[] = {
      {'A', scan::Up},    {'B', scan::Down},  {'C', scan::Right}, {'D', scan::Left},
      {'H', scan::Home},  {'F', scan::End},   {'E', Keypad5},     {'P', F1},
      {'Q', F1 + 1},      {'R', F1 + 2},      {'S', F1 + 3},      {'p', Ins},
      {'q', scan::End},   {'r', scan::Down},  {'s', scan::PgDn},  {'t', scan::Left},
      {'u', Keypad5},     {'v', scan::Right}, {'w', scan::Home},  {'x', scan::Up},
      {'y', scan::PgUp},  {'M', scan::Enter}, {'j', KeypadStar},  {'k', KeypadPlus},
      {'m', KeypadMinus}, {'n', Del},         {'o', Slash},
  };
  for (const auto& entry : Keys) {
    // Case matters: 'R' is F3 while 'r' is the keypad's Down.
    if (static_cast<std::uint32_t>(entry.final) == final) return Key(entry.make_code);
  }
  return std::nullopt;
}

// ESC [ params final, for the sequences a terminal sends that its description lacks;
// the modifiers change no key's character but Shift+Tab's, which has its own final.
std::optional<PcKey> FromCsi(const Token& sequence) {
  // A marker or intermediate makes it a different sequence even with the same final, so it must
  // not be read as a key.
  if (sequence.marker != 0 || !sequence.intermediates.empty() || !sequence.well_formed)
    return std::nullopt;
  switch (sequence.final) {
    case 'A':
      return Key(scan::Up);
    case 'B':
      return Key(scan::Down);
    case 'C':
      return Key(scan::Right);
    case 'D':
      return Key(scan::Left);
    case 'H':
      return Key(scan::Home);
    case 'F':
      return Key(scan::End);
    case 'E':
    case 'G':
      return Key(Keypad5);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // Relies on F1 to F4 having consecutive make codes: 'R' - 'P' is 2, which gives F3.
      return Key(static_cast<std::uint8_t>(F1 + (sequence.final - 'P')));
    case 'Z':
      return Key(Tab, Shift::Shift);
    case '~':
      break;
    default:
      return std::nullopt;
  }
  // Only the '~' final gets this far; its first parameter names the key, and later ones, such as a
  // modifier, are not looked at.
  switch (sequence.Parameter(0)) {
    case 1:
    case 7:
      return Key(scan::Home);
    case 2:
      return Key(Ins);
    case 3:
      return Key(Del);
    case 4:
    case 8:
      return Key(scan::End);
    case 5:
      return Key(scan::PgUp);
    case 6:
      return Key(scan::PgDn);
    default:
      break;
  }
  // The codes skip 16 and 22, so the position in the table gives the key: 17 is at index 5, hence
  // F6.
  static constexpr int FunctionCodes[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int n = 0; n < 12; ++n) {
    if (FunctionCodes[n] == sequence.Parameter(0)) return Key(FunctionKey(n + 1));
  }
  return std::nullopt;
}

}  // namespace

// `name_of` is used for key codes alone; when it is empty those give nothing, while characters and
// sequences still decode.
std::optional<PcKey> DecodeKey(const TerminalInput& input, const KeyNamer& name_of) {
  switch (input.kind) {
    case TerminalInput::Kind::Character:
      return FromCharacter(input.token.character);
    case TerminalInput::Kind::Key:
      return FromKeyCode(input.code, name_of);
    case TerminalInput::Kind::Mouse:
      return std::nullopt;
    case TerminalInput::Kind::Sequence:
      break;
  }
  switch (input.token.kind) {
    case Token::Kind::Escape:
      return Typed(input.token.character, true);  // Alt with the key that types it
    case Token::Kind::Ss3:
      return FromSs3(input.token.character);
    case Token::Kind::Csi:
      return FromCsi(input.token);
    default:
      return std::nullopt;
  }
}

}  // namespace hosts
