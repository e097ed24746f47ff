// A name from outside (a folder, a file, an item) quoted inside a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace app {

// In single quotes, made printable as hosts::Printable makes a path, so that nothing
// in the name acts on the terminal.
std::string Quoted(std::string_view outside_text);

}  // namespace app
