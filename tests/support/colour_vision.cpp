/*
 * Measures how far apart two sRGB colours look, to normal or to simulated colour-blind vision. A
 * colour passes through simulate(), which works in linear light and returns rounded sRGB, then
 * through labOf() to CIELAB, and ciede2000() compares two such results; difference() runs the
 * whole chain. The functions share nothing but the constant matrices, so they can be called in any
 * order.
 */
#include "tests/support/colour_vision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kalbosh::testing {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado et al. 2009, severity 1.0.
constexpr Matrix kProtanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
// Each row gives one output channel from linear red, green and blue. The rows of all three
// matrices sum to 1 within rounding, so greys stay grey.
constexpr Matrix kDeuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

// Dark values lie on a straight line, the rest on a power curve: byte 10 is 0.0392 and becomes
// 0.0392 / 12.92 = 0.0030.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encoded(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

std::array<double, 3> linearRgb(std::uint32_t rgb) {
  return {linear(((rgb >> 16) & 255) / 255.0), linear(((rgb >> 8) & 255) / 255.0),
          linear((rgb & 255) / 255.0)};
}

double radians(double deg) { return deg * std::numbers::pi / 180; }
double degrees(double rad) { return rad * 180 / std::numbers::pi; }

}  // namespace

std::string visionName(Vision v) {
  switch (v) {
    case Vision::protanopia:
      return "protanopia";
    case Vision::deuteranopia:
      return "deuteranopia";
    case Vision::tritanopia:
      return "tritanopia";
    case Vision::normal:
      break;
  }
  return "normal vision";
}

Lab labOf(std::uint32_t rgb) {
  const auto [r, g, b] = linearRgb(rgb);
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  // The cube root is infinitely steep at 0, so below d cubed (about 0.0089) a straight line
  // replaces it. Black gives 4/29, and 116 * 4/29 - 16 is lightness 0.
  auto f = [](double t) {
    constexpr double d = 6.0 / 29;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29;
  };
  // The divisors are the white point: for 0xFFFFFF all three quotients are 1 within rounding,
  // giving lightness 100 and a and b near 0.
  const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

std::uint32_t simulate(std::uint32_t rgb, Vision v) {
  const Matrix* m = v == Vision::protanopia     ? &kProtanopia
                    : v == Vision::deuteranopia ? &kDeuteranopia
                    : v == Vision::tritanopia   ? &kTritanopia
                                                : nullptr;
  // Normal vision returns the colour as it came, without a rounding trip through linear light.
  if (!m) return rgb;
  const std::array<double, 3> in = linearRgb(rgb);
  std::uint32_t out = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    double s = 0;
    for (std::size_t j = 0; j < 3; ++j) s += (*m)[i][j] * in[j];
    // The sum can leave 0 to 1: pure green under protanopia gives red 1.0526. Unclamped, that
    // would encode to more than 255 and spill into the neighbouring byte.
    const double c = encoded(std::clamp(s, 0.0, 1.0));
    out = out << 8 | static_cast<std::uint32_t>(std::lround(c * 255));
  }
  return out;
}

double ciede2000(const Lab& x, const Lab& y) {
  const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
  const double cMean = (c1 + c2) / 2;
  // Stretches the a axis for weak colours: the factor 1 + g is 1.5 at zero chroma and falls
  // towards 1 as chroma grows.
  const double g = 0.5 * (1 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + std::pow(25.0, 7))));
  const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
  const double c1p = std::hypot(a1, x.b), c2p = std::hypot(a2, y.b);
  auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
  const double dL = y.l - x.l, dC = c2p - c1p;
  double dh = 0;
  // A grey has no hue, so against one the hue difference stays 0. Otherwise the shorter way round
  // the circle counts: from 350 to 10 is -340, which becomes 20.
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2));
  const double lMean = (x.l + y.l) / 2, cpMean = (c1p + c2p) / 2;
  // If one colour is grey its hue is 0, so the sum is simply the other's hue.
  double hMean = h1 + h2;
  if (c1p * c2p != 0) {
    // Hues more than 180 apart are averaged across 0: 350 and 20 sum to 370 and give 5, while 200
    // and 10 sum to 210 and give 285.
    if (std::abs(h1 - h2) <= 180)
      hMean = (h1 + h2) / 2;
    else
      hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(radians(hMean - 30)) + 0.24 * std::cos(radians(2 * hMean)) +
                   0.32 * std::cos(radians(3 * hMean + 6)) - 0.20 * std::cos(radians(4 * hMean - 63));
  const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
  const double rc = 2 * std::sqrt(std::pow(cpMean, 7) / (std::pow(cpMean, 7) + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
  const double sc = 1 + 0.045 * cpMean;
  const double sh = 1 + 0.015 * cpMean * t;
  // Couples the chroma and hue terms around blue; dTheta peaks at 30 for a mean hue of 275 and
  // fades quickly on either side.
  const double rt = -std::sin(radians(2 * dTheta)) * rc;
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                   rt * (dC / sc) * (dH / sh));
}

double difference(std::uint32_t x, std::uint32_t y, Vision v) {
  return ciede2000(labOf(simulate(x, v)), labOf(simulate(y, v)));
}

}  // namespace kalbosh::testing
