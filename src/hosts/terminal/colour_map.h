// The 16 text colours of a VGA as a terminal can show them.
#pragma once

#include <cstdint>

namespace hosts {

// What the terminal can do with colour, from its description.
struct ColourAbilities {
  int colours = 0;            // 0 for a terminal without colour
  bool can_redefine = false;  // its palette entries can be set (ccc, initc)
  bool direct = false;        // colour numbers are 24-bit RGB values
};

enum class Palette {
  Direct,      // the exact colours as RGB numbers
  Redefined,   // the terminal's own 16 colours, set to the VGA's exact ones: their
               // numbers are the shortest to send
  Nearest,     // the xterm 256-colour entries nearest to the VGA's
  Sixteen,     // the terminal's own 16 colours
  Eight,       // the terminal's 8 colours, bold for the bright foregrounds; a bright
               // colour on its own dark one in the nearest other of the 8
  Monochrome,  // bold and reverse video
  NoColour,    // as the user asked (NO_COLOR): the terminal's own colours, bold for the
               // bright foregrounds, reverse video for the menu's selection alone
};

Palette ChoosePalette(const ColourAbilities& abilities);

// The terminal's colour number that shows text colour `dos` (0 to 15, DOS order:
// 1 is blue, 4 is red), or -1 under Monochrome and NoColour.
int TerminalColour(Palette palette, int dos);

// How one attribute byte shows: bits 0-3 the foreground, 4-7 the background, bit 7
// as a bright background since the VGA runs with blink off.
struct CellLook {
  int foreground;
  int background;
  bool bold;
  bool reverse;
  bool operator==(const CellLook&) const = default;
};

CellLook LookOf(Palette palette, std::uint8_t attribute);

// The same with the colours --contrast draws (hosts/common/contrast.h), where the
// palette can show them: exactly with direct colour, and with 256 colours the entries
// nearest to them that still keep the pair at 4.5:1. Fewer colours keep LookOf's.
CellLook ReadableLookOf(Palette palette, std::uint8_t attribute);

// The colour an xterm 256-colour entry from 16 on shows.
void Xterm256Colour(int index, std::uint8_t* rgb);

// Of the 8 dark colours (DOS order) other than `taken`, the one that looks nearest
// to colour `dos`.
int NearestOtherOfEight(int dos, int taken);

// The xterm 256-colour entry (16 to 255: the colour cube and the grey ramp) nearest
// to an 8-bit colour.
int NearestXterm256(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The value 0 to 1000 that a description's initc takes for a colour component,
// chosen so that the terminal, which scales it back by 255/1000 and drops the
// fraction, gets `component`.
short PaletteComponent(std::uint8_t component);

}  // namespace hosts
