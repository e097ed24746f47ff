/*
 * Quotes names for messages, passing only the name, not the quotes, through hosts::Printable.
 */
#include "app/quoted.h"

#include "hosts/common/printable.h"

namespace app {

std::string Quoted(std::string_view outside_text) {
  return "'" + hosts::Printable(outside_text, hosts::PathCharacters) + "'";
}

}  // namespace app
