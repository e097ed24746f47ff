// Where the DOS file handles find their files: the current directory of the host's
// system (directory_files.cpp), or the files a host keeps itself when it has no
// directory to read (host_files.cpp, the browser page's). A build links one of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine::detail {

// A regular file by that name opened for reading: its number, or -1 when there is
// no such file or it cannot be read.
int OpenStoredFile(const char* name);

// Up to `count` bytes from where the last read ended: how many (0 at the end), or
// -1 when the read failed.
long ReadStoredFile(int file, std::uint8_t* into, std::size_t count);

void CloseStoredFile(int file);

}  // namespace machine::detail
