// The terminal held for the program: its description, its modes, the screen's
// lifetime, what it can show and what it reads.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/terminal/cell_writer.h"
#include "hosts/terminal/colour_map.h"
#include "hosts/terminal/key_reader.h"

namespace hosts {

// The user's ESCDELAY, in milliseconds, as terminal programs take it; 25 otherwise:
// Esc alone is known once this long has passed with no more bytes.
int EscapeDelay();

// Writes all of `bytes` to `fd`, waiting for room where the descriptor was left not
// blocking; gives up only on an error that is not an interruption.
void WriteWhole(int fd, std::string_view bytes);

class TerminalSession {
 public:
  // Reads the description of the terminal behind `in_fd` and `out_fd`; Enter puts it
  // in raw mode (no echo, keys as they are typed), the alternate screen, no cursor,
  // and the mouse's buttons and wheel reported if `mouse`; Ctrl+Z stops the program
  // if `stop_key`, and is a key otherwise. Null with a one-line reason when it cannot.
  static std::unique_ptr<TerminalSession> Open(int in_fd, int out_fd, bool mouse, bool stop_key,
                                               std::string* error);
  ~TerminalSession();  // the terminal as it was
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  Palette palette() const { return palette_; }
  // The terminal's size in cells, as it was last found.
  int Lines() const { return lines_; }
  int Columns() const { return columns_; }
  // Finds the size again, after the terminal was resized.
  void FindSize();

  // What gives the terminal back (leave the alternate screen, show the cursor, no
  // mouse reports, then plain colours), for a crash handler to write.
  std::string RestoreBytes() const;

  // The strings of the terminal's description that cells are written with.
  TerminalStrings Strings() const;

  // The bytes that take the terminal over (the alternate screen, the palette, no
  // cursor, the mouse's and the keypad's modes), to go out with what follows; empty
  // while it is held. Raw mode is on from then on, until Leave.
  std::string Enter();
  // The bytes that clear the terminal to blanks in its own colours, to go out first
  // with what follows; those of Enter before them when it is not held.
  std::string Clear();

  // Gives the terminal back for a while, as for a stop; the next clear takes it again.
  void Leave();

  // Sends bytes to the terminal as they are.
  void Write(const std::string& bytes);
  // From now on input comes as keys, the sequences of the terminal's description
  // matched, and mouse reports.
  void ReadKeys();
  // Or as the bytes the terminal sent, no key sequences matched: for a terminal that
  // reports its keys in a protocol of its own, whose bytes AvailableBytes gives.
  void ReadBytes();
  // Input that came before, read again first.
  void Unread(const std::string& bytes);

  // The next input, without waiting for the terminal; nothing when none is there
  // yet. Only the rest of a key's sequence is waited for, a moment.
  std::optional<TerminalInput> Read();
  // The mouse report that came as the last mouse input.
  const MouseReport& Mouse() const;
  // Every byte that has come and is not read yet, without waiting.
  std::string AvailableBytes();
  std::string KeyName(std::uint32_t code) const;

 private:
  TerminalSession() = default;
  // What puts the terminal in the modes the program keeps it in.
  std::string EnteringBytes() const;
  // Reads what the terminal sent within `timeout_ms`; false when nothing came.
  bool Fill(int timeout_ms);

  int in_fd_ = -1;
  int out_fd_ = -1;
  termios shell_modes_{};
  termios program_modes_{};
  bool held_ = false;
  bool keypad_ = true;
  bool mouse_ = false;
  int lines_ = 0;
  int columns_ = 0;
  int escape_delay_ms_ = 25;
  Palette palette_ = Palette::Monochrome;
  KeyReader reader_;
};

}  // namespace hosts
