/*
 * Turns letters typed on a paged screen into the pager's own keys by a search through a small
 * table; on an unpaged screen, or for a character outside the table, the result is empty.
 */
#include "hosts/common/reader_keys.h"

#include "machine/machine.h"

namespace hosts {
namespace {

namespace scan = machine::scan;

struct ReaderKeyName {
  char typed;
  std::uint8_t acts_as;
};

constexpr ReaderKeyName ReaderKeys[] = {
    {' ', scan::PgDn}, {'f', scan::PgDn}, {'b', scan::PgUp}, {'j', scan::Down}, {'k', scan::Up},
    {'g', scan::Home}, {'<', scan::Home}, {'G', scan::End},  {'>', scan::End},  {'q', scan::Esc},
};

}  // namespace

std::optional<KeyTap> ReaderKey(const view::ReaderView& reader, std::uint8_t character) {
  if (!reader.pager.paging) return std::nullopt;
  for (const ReaderKeyName& key : ReaderKeys) {
    if (static_cast<std::uint8_t>(key.typed) == character) {
      // The tap carries the unshifted character of the pager's key, not the typed one.
      return KeyTap{key.acts_as, machine::BiosCharacter(key.acts_as, machine::Shift::None)};
    }
  }
  return std::nullopt;
}

}  // namespace hosts
