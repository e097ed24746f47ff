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
using scan::Tab;
constexpr std::uint8_t Slash = 0x35, KeypadStar = 0x37, KeypadMinus = 0x4A, KeypadPlus = 0x4E;
constexpr std::uint8_t Esc = 0x1B;

PcKey Key(std::uint8_t make_code, bool alt, Shift shift = Shift::None) {
  return {make_code, machine::BiosCharacter(make_code, alt ? Shift::Alt : shift)};
}

using scan::F1;
using scan::FunctionKey;

// The key, and the shift it needs, that types an ASCII character on a US keyboard.
std::optional<PcKey> Typed(std::uint32_t ch, bool alt, Shift held = Shift::None) {
  std::uint8_t make;
  Shift shift;
  if (ch > 0xFF || !machine::KeyTyping(static_cast<std::uint8_t>(ch), &make, &shift))
    return std::nullopt;
  return Key(make, alt, held == Shift::None ? shift : held);
}

std::optional<PcKey> FromCharacter(std::uint32_t ch, bool alt) {
  switch (ch) {
    case Esc:
      return Key(scan::Esc, alt);
    case '\r':
      return Key(scan::Enter, alt);
    case '\n':
      return Key(scan::Enter, alt, Shift::Ctrl);  // Ctrl+Enter gives the line feed
    case '\t':
      return Key(Tab, alt);
    case 0x08:
    case 0x7F:
      return Key(Backspace, alt);
    case 0x00:
      return Key(scan::Space, alt, Shift::Ctrl);
    case 0x1C:
      return Typed('\\', alt, Shift::Ctrl);
    case 0x1D:
      return Typed(']', alt, Shift::Ctrl);
    case 0x1E:
      return Typed('6', alt, Shift::Ctrl);
    case 0x1F:
      return Typed('-', alt, Shift::Ctrl);
    default:
      break;
  }
  if (ch >= 0x01 && ch <= 0x1A) return Typed('a' + ch - 1, alt, Shift::Ctrl);
  if (ch >= 0x20 && ch < 0x7F) return Typed(ch, alt);
  return std::nullopt;
}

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

std::optional<PcKey> FromName(std::string_view name, bool alt) {
  for (const NamedKey& entry : KeypadNames) {
    if (entry.name == name) return Key(entry.make_code, alt);
  }
  while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.remove_suffix(1);
  for (const NamedKey& entry : ModifiedNames) {
    if (entry.name == name) return Key(entry.make_code, alt);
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

std::optional<PcKey> FromKeyCode(std::uint32_t code, bool alt, const KeyNamer& name_of) {
  if (!name_of) return std::nullopt;
  const std::string name = name_of(code);
  const std::string_view view = name;
  // Terminals give the shifted and controlled F-keys as F13 and up.
  const std::string_view digits = view.starts_with("kf") ? view.substr(2) : std::string_view();
  if (!digits.empty() && digits.size() <= 2 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int number = 0;
    for (char digit : digits) number = number * 10 + (digit - '0');
    if (number < 1 || number > 63) return std::nullopt;
    return Key(FunctionKey((number - 1) % 12 + 1), alt);
  }
  if (view == "kcbt") return Key(Tab, alt, Shift::Shift);
  for (const NamedKey& entry : StandardNames) {
    if (entry.name == view) return Key(entry.make_code, alt);
  }
  return FromName(view, alt);
}

// ESC O x: the keypad in application mode, and the cursor and F1-F4 keys of some
// terminals, when the terminal description does not list them.
std::optional<PcKey> FromSs3(std::uint32_t final, bool alt) {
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
    if (static_cast<std::uint32_t>(entry.final) == final) return Key(entry.make_code, alt);
  }
  return std::nullopt;
}

// ESC [ params final, for the sequences a terminal sends that its description lacks.
std::optional<PcKey> FromCsi(std::string_view params, std::uint32_t final, bool alt) {
  // Numbers past any a key uses stop growing, however many digits a sequence sends.
  static constexpr int Ceiling = 100000;
  const auto more = [](int value, char digit) {
    return std::min(value * 10 + (digit - '0'), Ceiling);
  };
  int first = 0;
  std::size_t i = 0;
  for (; i < params.size() && params[i] >= '0' && params[i] <= '9'; ++i)
    first = more(first, params[i]);
  if (i < params.size() && params[i] == ';') {
    int modifier = 0;
    for (++i; i < params.size() && params[i] >= '0' && params[i] <= '9'; ++i)
      modifier = more(modifier, params[i]);
    if (modifier > 0 && ((modifier - 1) & 2) != 0) alt = true;
  }
  switch (final) {
    case 'A':
      return Key(scan::Up, alt);
    case 'B':
      return Key(scan::Down, alt);
    case 'C':
      return Key(scan::Right, alt);
    case 'D':
      return Key(scan::Left, alt);
    case 'H':
      return Key(scan::Home, alt);
    case 'F':
      return Key(scan::End, alt);
    case 'E':
    case 'G':
      return Key(Keypad5, alt);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key(static_cast<std::uint8_t>(F1 + (final - 'P')), alt);
    case 'Z':
      return Key(Tab, alt, Shift::Shift);
    case '~':
      break;
    default:
      return std::nullopt;
  }
  switch (first) {
    case 1:
    case 7:
      return Key(scan::Home, alt);
    case 2:
      return Key(Ins, alt);
    case 3:
      return Key(Del, alt);
    case 4:
    case 8:
      return Key(scan::End, alt);
    case 5:
      return Key(scan::PgUp, alt);
    case 6:
      return Key(scan::PgDn, alt);
    default:
      break;
  }
  static constexpr int FunctionCodes[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int n = 0; n < 12; ++n) {
    if (FunctionCodes[n] == first) return Key(FunctionKey(n + 1), alt);
  }
  return std::nullopt;
}

bool IsCharacter(const std::optional<TerminalInput>& input, std::uint32_t ch) {
  return input && !input->key_code && input->value == ch;
}

std::optional<PcKey> Decode(TerminalInput input, bool alt, const KeyNamer& name_of) {
  return input.key_code ? FromKeyCode(input.value, alt, name_of) : FromCharacter(input.value, alt);
}

}  // namespace

std::vector<PcKey> DecodeKeys(TerminalInput first, const PendingInput& pending,
                              const KeyNamer& name_of) {
  std::vector<PcKey> keys;
  auto add = [&keys](std::optional<PcKey> key) {
    if (key) keys.push_back(*key);
  };
  // An Esc with nothing after it is the Esc key, and with a printable character at
  // once after it, Alt with that character. Anything else right after it (another
  // Esc, Enter, a key of the description) was typed quickly on its own: both
  // keys count, and the second starts over, in a loop, since a paste may hold any
  // number of Escs.
  for (;;) {
    std::optional<TerminalInput> next;
    for (;;) {
      if (!IsCharacter(first, Esc)) {
        add(Decode(first, false, name_of));
        return keys;
      }
      next = pending();
      if (!next || !(next->key_code || next->value < 0x20 || next->value == 0x7F)) break;
      add(Key(scan::Esc, false));
      first = *next;
    }
    if (!next) {
      add(Key(scan::Esc, false));
    } else if (IsCharacter(next, 'O')) {
      std::optional<TerminalInput> final = pending();
      if (!final || final->key_code) {
        add(Typed('O', true));
        if (final) add(Decode(*final, false, name_of));
      } else {
        add(FromSs3(final->value, false));
      }
    } else if (IsCharacter(next, 'P')) {
      // A terminal's report of its name and version (ESC P > | ... ESC \) that came
      // too late to be read as an answer is no key; Alt+P and whatever came at once
      // after it are keys, the second started over.
      std::optional<TerminalInput> after = pending();
      if (IsCharacter(after, '>')) {
        for (bool escaped = false;;) {
          const std::optional<TerminalInput> byte = pending();
          if (!byte || (escaped && IsCharacter(byte, '\\'))) break;
          escaped = IsCharacter(byte, Esc);
        }
      } else {
        add(Decode(*next, true, name_of));
        if (after) {
          first = *after;
          continue;
        }
      }
    } else if (IsCharacter(next, '[')) {
      std::string params;
      for (;;) {
        std::optional<TerminalInput> byte = pending();
        if (!byte) {
          if (params.empty()) add(Typed('[', true));
          break;
        }
        if (byte->key_code) {
          add(Decode(*byte, false, name_of));
          break;
        }
        if (byte->value >= 0x20 && byte->value <= 0x3F) {
          params += static_cast<char>(byte->value);
          continue;
        }
        if (byte->value >= 0x40 && byte->value <= 0x7E) add(FromCsi(params, byte->value, false));
        break;
      }
    } else {
      add(Decode(*next, true, name_of));
    }
    return keys;
  }
}

}  // namespace hosts
