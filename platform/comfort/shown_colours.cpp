#include "platform/comfort/shown_colours.h"

namespace kalbosh {

namespace {

// Green (right place) becomes a dark teal and brown (wrong place) a deeper orange, so that with
// light grey (not in word), which stays, every pair of the three is at least 33 apart in
// CIEDE2000 under normal vision and simulated protanopia, deuteranopia and tritanopia; they are
// the nearest such colours to the PC's, so the pictures keep their look.
constexpr std::uint8_t kGreenDisplayColour = 2;
constexpr std::uint8_t kBrownDisplayColour = 20;
constexpr std::uint32_t kContrastGreen = 0x005A69;
constexpr std::uint32_t kContrastBrown = 0x964B00;

constexpr ColourTable contrastTable() {
  ColourTable t = egaColourTable();
  t[kGreenDisplayColour] = kContrastGreen;
  t[kBrownDisplayColour] = kContrastBrown;
  return t;
}

constexpr ColourTable kPc = egaColourTable();
constexpr ColourTable kContrast = contrastTable();

}  // namespace

const ColourTable& pcColours() { return kPc; }
const ColourTable& contrastColours() { return kContrast; }

}  // namespace kalbosh
