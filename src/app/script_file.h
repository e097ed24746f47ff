// The text of --script FILE: a file, a pipe or a device, or standard input for "-",
// read to its end but never past the size a script may have.
#pragma once

#include <string>

namespace app {

// False with a one-line message naming the file and the reason when it cannot be
// read or holds more than hosts::MaxScriptBytes.
bool ReadScriptFile(const std::string& file, std::string* text, std::string* error);

}  // namespace app
