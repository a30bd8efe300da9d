#pragma once
// The EGA colours on terminals that have fewer: the nearest entry of the 256-colour cube and grey
// ramp, or the nearest of the 16 colours a terminal numbers in the ANSI order.

#include <cstdint>

namespace kalbosh {

// The 256-colour index (16..255: the 6x6x6 cube and the grey ramp, whose colours every such
// terminal shares) nearest to 0xRRGGBB. Entries 0..15 are left out: their colours are the
// terminal's own.
std::uint8_t nearest256(std::uint32_t rgb);

// The red, green and blue of a 256-colour index 16..255 as 0xRRGGBB.
std::uint32_t rgbOf256(std::uint8_t index);

// The PC colour number 0..15 whose default display colour is nearest to display colour 0..63:
// each of the 16 default colours stands for itself.
int nearestPcColour(std::uint8_t displayColour);
// The same for any colour 0xRRGGBB (a player's own colours, say).
int nearestPcColourToRgb(std::uint32_t rgb);

// Relative luminance of 0xRRGGBB and the contrast ratio of two luminances, as WCAG 2 has them.
double relativeLuminance(std::uint32_t rgb);
double contrastRatio(double luminanceA, double luminanceB);

// Among the 16 colours (ANSI order), the foreground for a cell whose colours are nearest to
// foreground and background: that foreground, unless it stands fainter on the background than
// `wanted` (the contrast of the cell's own colours; 4.5:1, WCAG's for text, at most) in the
// default palette of xterm or of VTE, the worse of the two, and black stands out more; then black. White
// letters on the marks' light boxes are the case: bright white on ANSI white is 1.26:1 in xterm, the
// PC's 2.3:1.
std::uint8_t legibleForeground16(std::uint8_t foreground, std::uint8_t background, double wanted);

}  // namespace kalbosh
