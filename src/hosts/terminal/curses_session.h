// The terminal under curses: the screen's lifetime, the terminal's modes, what it can
// show and what it reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "hosts/terminal/cell_writer.h"
#include "hosts/terminal/colour_map.h"
#include "hosts/terminal/key_decoder.h"

struct screen;   // curses' SCREEN
struct _win_st;  // curses' WINDOW

namespace hosts {

class CursesSession {
 public:
  // Starts curses on the terminal behind `in_fd` and `out_fd`: the alternate screen,
  // no cursor, no echo, raw keys, and the mouse's buttons and wheel reported if
  // `mouse`. Null with a one-line reason when it cannot.
  static std::unique_ptr<CursesSession> Open(int in_fd, int out_fd, bool mouse, std::string* error);
  ~CursesSession();  // the terminal as it was
  CursesSession(const CursesSession&) = delete;
  CursesSession& operator=(const CursesSession&) = delete;

  Palette palette() const { return palette_; }

  // What ending curses writes to the terminal (leave the alternate screen, show the
  // cursor, plain colours, no mouse reports), for a crash handler to write instead.
  std::string RestoreBytes() const;

  // The strings of the terminal's description that cells are written with.
  TerminalStrings Strings() const;

  // Clears the terminal to blanks in its own colours: what curses has to send goes
  // out at once, and the bytes of the clear itself are returned, to go out first
  // with what follows.
  std::string Clear();

  // Gives the terminal back for a while, as for a stop; the next update takes it again.
  void Leave();

  // Sends bytes to the terminal as they are, after all that curses has sent.
  void Write(const std::string& bytes);
  // From now on input comes as keys, the sequences of the terminal's description
  // matched. Learning them takes a while, so it waits until the first screen is out.
  void ReadKeys();
  // Or as the bytes the terminal sent, no key sequences matched: for a terminal that
  // reports its keys in a protocol of its own.
  void ReadBytes();
  // Input that came before curses started, read again first.
  void Unread(const std::string& bytes);

  // The next input curses has, without waiting; nothing when none is there yet.
  std::optional<TerminalInput> Read();
  static bool IsResize(const TerminalInput& input);
  static bool IsMouse(const TerminalInput& input);

  // The mouse report that came as the input IsMouse names: the cell, 0-based, and
  // which button went down or which way the wheel turned.
  struct MouseReport {
    int row;
    int column;
    enum class What { Left, Middle, Right, WheelUp, WheelDown, Other } what;
  };
  std::optional<MouseReport> Mouse();
  std::string KeyName(std::uint32_t code) const;

 private:
  CursesSession() = default;

  screen* screen_ = nullptr;
  _win_st* input_ = nullptr;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::string previous_locale_;
  Palette palette_ = Palette::Monochrome;
  bool mouse_ = false;
};

}  // namespace hosts
