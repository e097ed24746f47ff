/*
 * Translates between the key names of scripts and pairs of make code and BIOS character.
 * ParseKeyName lowers the name, takes off one shift prefix and lets MakeCodeOf try a single
 * character, a hex code, a function key and the table in turn. KeyName goes the other way for the
 * make code alone, and KeyToken adds the prefix that brings the character back.
 */
#include "hosts/common/key_names.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/host.h"

namespace scan = machine::scan;

namespace hosts {
namespace {

struct NamedKey {
  const char* name;  // as a recorded script writes it; read in any case
  std::uint8_t make_code;
};

constexpr NamedKey NamedKeys[] = {
    {"Esc", scan::Esc},
    {"Enter", scan::Enter},
    {"Space", scan::Space},
    {"Tab", scan::Tab},
    {"Backspace", scan::Backspace},
    {"Up", scan::Up},
    {"Down", scan::Down},
    {"Left", scan::Left},
    {"Right", scan::Right},
    {"PgUp", scan::PgUp},
    {"PgDn", scan::PgDn},
    {"Home", scan::Home},
    {"End", scan::End},
    {"Ins", scan::Ins},
    {"Del", scan::Del},
    {"KP5", scan::Keypad5},
};

std::string Lower(std::string text) {
  // The cast matters: std::tolower is undefined for the negative values a plain char can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A letter or a digit by the key that types it.
bool PrintingKey(char ch, std::uint8_t* make_code) {
  machine::Shift shift;
  return machine::KeyTyping(static_cast<std::uint8_t>(ch), make_code, &shift) &&
         shift == machine::Shift::None;
}

bool MakeCodeOf(const std::string& name, std::uint8_t* make_code) {
  if (name.size() == 1 &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) {
    return PrintingKey(name[0], make_code);
  }
  // Both digits are checked first because strtoul alone would also take a sign or blanks.
  if (name.size() == 4 && name[0] == '0' && name[1] == 'x' &&
      std::isxdigit(static_cast<unsigned char>(name[2])) &&
      std::isxdigit(static_cast<unsigned char>(name[3]))) {
    unsigned long value = std::strtoul(name.c_str() + 2, nullptr, 16);
    if (value < 0x01 || value > 0x7F) return false;
    *make_code = static_cast<std::uint8_t>(value);
    return true;
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    const int n = std::atoi(name.c_str() + 1);
    // Comparing with the rebuilt name refuses what atoi lets through: "f01" and "f1x" both give 1,
    // but neither equals "f1".
    if (n >= 1 && n <= 12 && name == "f" + std::to_string(n)) {
      *make_code = scan::FunctionKey(n);
      return true;
    }
  }
  for (const NamedKey& key : NamedKeys) {
    if (name == Lower(key.name)) {
      *make_code = key.make_code;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ParseKeyName(const std::string& raw, std::uint8_t* make_code, std::uint8_t* character) {
  std::string name = Lower(raw);
  machine::Shift shift = machine::Shift::None;
  for (auto [prefix, value] :
       {std::pair{"shift+", machine::Shift::Shift}, std::pair{"ctrl+", machine::Shift::Ctrl},
        std::pair{"alt+", machine::Shift::Alt}}) {
    // Matches at the start only, and one prefix at most is taken off: "ctrl+shift+a" leaves
    // "shift+a", which names no key and fails.
    if (name.rfind(prefix, 0) == 0) {
      shift = value;
      name = name.substr(std::strlen(prefix));
      break;
    }
  }
  if (!MakeCodeOf(name, make_code)) return false;
  *character = machine::BiosCharacter(*make_code, shift);
  return true;
}

std::string KeyName(std::uint8_t make_code) {
  for (const NamedKey& key : NamedKeys) {
    if (key.make_code == make_code) return key.name;
  }
  for (int n = 1; n <= 12; ++n) {
    if (scan::FunctionKey(n) == make_code) return "F" + std::to_string(n);
  }
  const std::uint8_t plain = machine::BiosCharacter(make_code, machine::Shift::None);
  std::uint8_t typed;
  // The character names the key only if typing it leads back to the same make code; otherwise the
  // name would parse as a different key, so the hex form is used.
  if (std::isalnum(plain) && PrintingKey(static_cast<char>(plain), &typed) && typed == make_code) {
    return std::string(1, static_cast<char>(std::toupper(plain)));
  }
  // By hand rather than by printf, which would weigh on the browser page's download.
  constexpr char Digits[] = "0123456789ABCDEF";
  return std::string{'0', 'x', Digits[make_code >> 4], Digits[make_code & 15]};
}

std::string KeyToken(std::uint8_t make_code, std::uint8_t character) {
  using machine::Shift;
  const std::string name = KeyName(make_code);
  for (auto [prefix, shift] : {std::pair{"", Shift::None}, std::pair{"shift+", Shift::Shift},
                               std::pair{"ctrl+", Shift::Ctrl}, std::pair{"alt+", Shift::Alt}}) {
    // The bare name is tried first, so a prefix appears only when it is needed: for the A key, 'a'
    // gives "A" and 'A' gives "shift+A".
    if (machine::BiosCharacter(make_code, shift) == character) return prefix + name;
  }
  // No shift state gives this character, so the name stands for the make code alone.
  return name;
}

}  // namespace hosts
