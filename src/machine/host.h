// The machine as a front-end sees it: the host presents the machine's memory when
// the program waits, and delivers key events and display refreshes. The reader never
// includes this header; hosts include nothing of the reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/machine.h"

namespace machine {

// How a run ends, thrown out of the waiting program: by the program's own exit
// (DOS 4Ch) or by the host (a closed window, a finished script).
struct ProgramEnd {
  int status;
  bool by_program;
};

// A file's bytes as a host keeps them.
struct HostFile {
  const std::uint8_t* bytes;
  std::size_t size;
};

class Host {
 public:
  virtual ~Host() = default;

  // The program waits in ReadKey and the BIOS queue is empty. Present the machine,
  // then deliver events (KeyPress, KeyRelease, RefreshPassed) until something has
  // happened; the machine calls again while the queue stays empty. A host that can
  // deliver nothing more ends the run by throwing ProgramEnd.
  virtual void AwaitKey() = 0;

  // The program waits for the vertical retrace. Present the machine and return once
  // a refresh has passed (RefreshPassed); deliver any key events that came meanwhile.
  virtual void AwaitRetrace() = 0;

  // The program opens the file `name` of its current directory, on a machine whose
  // files the host keeps itself (the browser page fetches each article when it is
  // first opened). Hand over its bytes, which must stay as they are until the run
  // ends, or return false when there is no such file. A machine that reads the
  // system's current directory never asks.
  virtual bool FindFile(const char* /*name*/, HostFile* /*file*/) { return false; }

  // The program has exited (DOS 4Ch). The run unwinds from here to the one that
  // started it, which shuts the host down. A host that cannot unwind (the browser
  // page, built without exception support) shuts itself down here instead and
  // never resumes the program.
  [[noreturn]] virtual void ProgramExited(const ProgramEnd& end) { throw end; }

  // The run is over: give back whatever the host changed.
  virtual void Shutdown(const ProgramEnd& /*end*/) {}
};

void AttachHost(Host* host);

// Power-on state: text mode 03h cleared, cursor visible, the BIOS palette, empty key
// queue, latch 0, interrupts enabled, keyboard line unmasked, a VGA present.
void PowerOn();

// Whether the display check finds a VGA (the --no-vga option turns it off).
void SetVgaPresent(bool present);

// Events. A press always sets the latch to the make code; it enters the BIOS queue,
// with the character the BIOS gives for it, only while interrupts are enabled and
// the keyboard line is unmasked, and never for Shift, Ctrl, Alt or the lock keys,
// which the BIOS keeps as its shift state. A release sets the latch to make + 80h.
void KeyPress(std::uint8_t make_code, std::uint8_t character);
void KeyRelease(std::uint8_t make_code);
void RefreshPassed();

// What the machine holds, for presentation and snapshots.
struct QueuedKey {
  std::uint8_t scan_code;
  std::uint8_t character;
};
constexpr std::size_t KeyQueueCapacity = 15;  // the BIOS's 16-word ring keeps one free

std::uint8_t VideoMode();
bool CursorHidden();
std::uint8_t CursorStartLine();
std::uint8_t CursorEndLine();
const std::uint8_t* Dac();  // 768 bytes, six-bit values
bool InterruptsEnabled();
bool KeyboardMasked();
std::uint8_t Latch();
std::size_t QueuedKeys(QueuedKey* out, std::size_t max);  // oldest first
std::uint64_t Refreshes();
bool VgaPresent();

// The character a PC BIOS gives for a make code with the given shift keys held;
// 0 for keys that give none (arrows, function keys, Alt combinations).
enum class Shift : std::uint8_t { None, Shift, Ctrl, Alt };
std::uint8_t BiosCharacter(std::uint8_t make_code, Shift shift);

// The key of the main block that types this printable character, and whether it
// takes Shift (None or Shift); false when no key does.
bool KeyTyping(std::uint8_t character, std::uint8_t* make_code, Shift* shift);

}  // namespace machine
