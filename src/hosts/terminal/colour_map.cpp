#include "hosts/terminal/colour_map.h"

#include <cstring>

#include "hosts/common/contrast.h"
#include "machine/display.h"

namespace hosts {
namespace {

// DOS order has blue in bit 0 and red in bit 2; ANSI order the other way round.
int AnsiOrder(int dos) {
  return (dos & 0x0A) | ((dos & 1) << 2) | ((dos & 4) >> 2);
}

int Square(int v) {
  return v * v;
}

// CIE L*a*b* of an sRGB colour under D65, where distance is about what the eye sees.
struct Lab {
  double l, a, b;
};

// The n-th root of a positive t by Newton's method from above the root, which comes
// down to it: for the sixteen text colours this does what the maths library would,
// which is then never loaded at all.
double Root(double t, int n) {
  double y = t > 1 ? t : 1;
  for (;;) {
    double power = 1;
    for (int i = 1; i < n; ++i) power *= y;
    const double next = ((n - 1) * y + t / power) / n;
    if (!(next < y)) return y;
    y = next;
  }
}

Lab LabOf(const std::uint8_t* rgb) {
  double linear[3];
  for (int i = 0; i < 3; ++i) {
    const double c = rgb[i] / 255.0;
    // ((c + 0.055) / 1.055) to the power 2.4, as its square times the square of its
    // fifth root.
    const double d = (c + 0.055) / 1.055;
    const double fifth = Root(d, 5);
    linear[i] = c <= 0.04045 ? c / 12.92 : d * d * fifth * fifth;
  }
  const double x = (0.4124 * linear[0] + 0.3576 * linear[1] + 0.1805 * linear[2]) / 0.95047;
  const double y = 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
  const double z = (0.0193 * linear[0] + 0.1192 * linear[1] + 0.9505 * linear[2]) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389 ? Root(t, 3) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

}  // namespace

Palette ChoosePalette(const ColourAbilities& abilities) {
  if (abilities.direct && abilities.colours >= 0x1000000) return Palette::Direct;
  if (abilities.colours >= 256)
    return abilities.can_redefine ? Palette::Redefined : Palette::Nearest;
  if (abilities.colours >= 16) return Palette::Sixteen;
  if (abilities.colours >= 8) return Palette::Eight;
  return Palette::Monochrome;
}

constexpr int CubeLevels[6] = {0, 95, 135, 175, 215, 255};

void Xterm256Colour(int index, std::uint8_t* rgb) {
  if (index >= 232) {
    rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return;
  }
  const int i = index - 16;
  rgb[0] = static_cast<std::uint8_t>(CubeLevels[i / 36]);
  rgb[1] = static_cast<std::uint8_t>(CubeLevels[i / 6 % 6]);
  rgb[2] = static_cast<std::uint8_t>(CubeLevels[i % 6]);
}

int NearestXterm256(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  int best = 16, best_distance = 1 << 30;
  auto consider = [&](int index, int r, int g, int b) {
    const int distance = Square(r - red) + Square(g - green) + Square(b - blue);
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  };
  for (int i = 0; i < 216; ++i)
    consider(16 + i, CubeLevels[i / 36], CubeLevels[i / 6 % 6], CubeLevels[i % 6]);
  for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
  return best;
}

short PaletteComponent(std::uint8_t component) {
  return static_cast<short>((component * 1000 + 254) / 255);
}

int TerminalColour(Palette palette, int dos) {
  const std::uint8_t* rgb = machine::TextColours[dos & 15];
  switch (palette) {
    case Palette::Direct:
      return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    case Palette::Nearest:
      return NearestXterm256(rgb[0], rgb[1], rgb[2]);
    case Palette::Redefined:
    case Palette::Sixteen:
      return AnsiOrder(dos & 15);
    case Palette::Eight:
      return AnsiOrder(dos & 7);
    case Palette::Monochrome:
    case Palette::NoColour:
      return -1;
  }
  return -1;
}

int NearestOtherOfEight(int dos, int taken) {
  const Lab colour = LabOf(machine::TextColours[dos & 15]);
  int best = -1;
  double best_distance = 0;
  for (int other = 0; other < 8; ++other) {
    if (other == taken) continue;
    const Lab candidate = LabOf(machine::TextColours[other]);
    const double distance = (colour.l - candidate.l) * (colour.l - candidate.l) +
                            (colour.a - candidate.a) * (colour.a - candidate.a) +
                            (colour.b - candidate.b) * (colour.b - candidate.b);
    if (best < 0 || distance < best_distance) {
      best = other;
      best_distance = distance;
    }
  }
  return best;
}

CellLook LookOf(Palette palette, std::uint8_t attribute) {
  const int foreground = attribute & 15, background = attribute >> 4;
  CellLook look{TerminalColour(palette, foreground), TerminalColour(palette, background), false,
                false};
  if (palette == Palette::Eight) {
    look.bold = foreground >= 8;
    // A bright colour on its own dark one would vanish where bold does not brighten.
    if ((foreground & 7) == (background & 7) && foreground != background)
      look.foreground = AnsiOrder(NearestOtherOfEight(foreground, background & 7));
  }
  // Without colour, a coloured background (a highlight, a bar) shows as reverse video.
  if (palette == Palette::Monochrome) {
    look.bold = foreground >= 8;
    look.reverse = background != 0;
  }
  // The reader marks its one selection, the menu's item, on blue: that becomes the
  // reverse video, while the progress bar and the logo's shaded cells keep their
  // glyphs alone, which draw them well enough.
  if (palette == Palette::NoColour) {
    look.bold = foreground >= 8;
    look.reverse = background == 1;
  }
  return look;
}

CellLook ReadableLookOf(Palette palette, std::uint8_t attribute) {
  CellLook look = LookOf(palette, attribute);
  const CellColours raised = ReadableColours(attribute);
  const std::uint8_t* foreground = machine::TextColours[attribute & 15];
  const std::uint8_t* background = machine::TextColours[attribute >> 4];
  const bool foreground_raised = std::memcmp(raised.foreground, foreground, 3) != 0;
  const bool background_raised = std::memcmp(raised.background, background, 3) != 0;
  if (!foreground_raised && !background_raised) return look;
  auto number = [](const std::uint8_t* rgb) { return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]; };
  switch (palette) {
    case Palette::Direct:
      look.foreground = number(raised.foreground);
      look.background = number(raised.background);
      return look;
    case Palette::Nearest:
    case Palette::Redefined: {
      // The lighter colour takes the entry nearest to its raised colour of those
      // that read against the darker, which shows as before, or as black where it
      // was darkened too.
      const bool foreground_lighter =
          RelativeLuminance(raised.foreground) >= RelativeLuminance(raised.background);
      const bool darker_raised = foreground_lighter ? background_raised : foreground_raised;
      const std::uint8_t black[3] = {0, 0, 0};
      const std::uint8_t* darker =
          darker_raised ? black : (foreground_lighter ? background : foreground);
      // Without its own first 16 colours the terminal shows the darker as the entry
      // nearest to it.
      std::uint8_t approximated[3];
      if (!darker_raised && palette == Palette::Nearest) {
        Xterm256Colour(foreground_lighter ? look.background : look.foreground, approximated);
        darker = approximated;
      }
      const std::uint8_t* wanted = foreground_lighter ? raised.foreground : raised.background;
      int best = NearestXterm256(wanted[0], wanted[1], wanted[2]), best_distance = 1 << 30;
      for (int index = 16; index < 256; ++index) {
        std::uint8_t rgb[3];
        Xterm256Colour(index, rgb);
        if (ContrastRatio(rgb, darker) < RaisedContrast) continue;
        const int distance =
            Square(rgb[0] - wanted[0]) + Square(rgb[1] - wanted[1]) + Square(rgb[2] - wanted[2]);
        if (distance < best_distance) {
          best = index;
          best_distance = distance;
        }
      }
      (foreground_lighter ? look.foreground : look.background) = best;
      if (darker_raised) (foreground_lighter ? look.background : look.foreground) = 16;
      return look;
    }
    case Palette::Sixteen:
    case Palette::Eight:
    case Palette::Monochrome:
    // Without colours of its own (NO_COLOR) there is nothing to raise: the terminal's
    // own colours are the user's, and reverse video reads as they do.
    case Palette::NoColour:
      break;
  }
  return look;
}

}  // namespace hosts
