// The terminal's description in the terminfo database, as read for the terminal
// named by TERM: its strings, flags and numbers, and its strings given parameters.
// The rest of the host never includes the database's own header, whose capability
// names are macros with common names (lines, columns).
#pragma once

#include <string>

namespace hosts::description {

// Reads the description of the terminal type in TERM, for the terminal behind
// `fd`. False with a one-line reason when there is none to read.
bool Load(int fd, std::string* error);
// Lets go of the description read last.
void Unload();

// A string capability as the description has it, still to be given its
// parameters; empty where the description has none.
std::string String(const char* name);
bool Flag(const char* name);
// A number capability; -1 where the description has none.
int Number(const char* name);

// `capability` with its parameters put in; empty when it cannot be formatted.
std::string Format(const std::string& capability, int first = 0, int second = 0, int third = 0,
                   int fourth = 0);

}  // namespace hosts::description
