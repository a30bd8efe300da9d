/*
 * Holds the banner as runs of block characters, expanded into text once, on the first request for
 * a line, and kept for the rest of the program, so the references handed out stay valid. Line text
 * and line colour are looked up separately by the same number, counted from 1, and the caller puts
 * the two together.
 */
#include "game/win_banner.h"

#include <initializer_list>

#include "console/pc_colours.h"

namespace kalbosh {

namespace {

// A run of one character: the code and how many times it stands.
struct Run {
  int code;
  // A bare {L} is therefore a single character.
  int count = 1;
};

constexpr int B = 32;   // blank
constexpr int F = 219;  // full block
constexpr int L = 220;  // lower half block
constexpr int U = 223;  // upper half block

// Joins the runs from left to right: {B, 4}, {L}, {F, 2} becomes seven characters.
Text fromRuns(std::initializer_list<Run> runs) {
  Text line;
  for (const Run& r : runs) line += repeatChar(r.count, r.code);
  return line;
}

const std::array<Text, kWinBannerLines>& lines() {
  // The first line must stay 80 characters wide, trailing blanks included: the celebration prints
  // it without a line break and needs the full row for the next line to start on a new one. The
  // others are 76 or 77 wide.
  static const std::array<Text, kWinBannerLines> banner = {
      fromRuns({{B, 4}, {L}, {F, 2}, {L}, {B, 3}, {L}, {F, 2}, {L}, {B, 2}, {L}, {F},    {L}, {B, 2}, {L},
                {F, 2}, {L}, {B, 3}, {L}, {F, 2}, {L}, {B},    {L}, {F, 2}, {L}, {B, 3}, {L}, {F, 2}, {L},
                {B},    {L}, {F, 9}, {L}, {B},    {L}, {F, 8}, {L}, {B, 2}, {L}, {F, 3}, {L}, {B, 5}}),
      fromRuns({{B, 4}, {F, 4}, {B, 3}, {F, 4}, {B}, {F, 5}, {B}, {F, 5}, {L},    {B},
                {F, 4}, {B},    {F, 5}, {L},    {B}, {F, 4}, {B}, {F, 4}, {B, 4}, {U, 3},
                {B},    {F, 3}, {U},    {B, 3}, {U}, {F, 3}, {B}, {F, 5}, {B, 2}}),
      fromRuns({{B, 4}, {F, 4}, {B, 3}, {F, 4}, {B}, {F, 5}, {B}, {F, 11}, {B}, {F, 11}, {B},
                {F, 4}, {L, 5}, {B, 3}, {F, 3}, {L}, {B, 3}, {L}, {F, 3},  {B}, {F, 5},  {B, 2}}),
      fromRuns({{B, 4}, {F, 4}, {L},    {F}, {L},    {F, 4}, {B},    {F, 5}, {B}, {F, 4}, {U},    {F, 6}, {B},
                {F, 4}, {U},    {F, 6}, {B}, {F, 4}, {U, 5}, {B, 3}, {F, 9}, {U}, {B, 2}, {F, 5}, {B, 2}}),
      fromRuns({{B, 4}, {F, 11}, {B},    {F, 5}, {B},    {F, 4}, {B, 2}, {U},    {F, 4},
                {B},    {F, 4},  {B, 2}, {U},    {F, 4}, {B},    {F, 4}, {B, 4}, {L, 3},
                {B},    {F, 4},  {B},    {U},    {F, 4}, {L},    {B, 2}, {U, 3}, {B, 2}}),
      fromRuns({{B, 5}, {U},    {F, 2}, {U},    {B},    {U},    {F, 2}, {U},    {B, 3}, {U},   {F},
                {U},    {B, 2}, {U},    {F, 2}, {U},    {B, 3}, {U},    {F, 2}, {U},    {B},   {U},
                {F, 2}, {U},    {B, 3}, {U},    {F, 2}, {U},    {B},    {U},    {F, 9}, {U},   {B},
                {U},    {F, 2}, {U},    {B, 3}, {U},    {F, 2}, {U},    {B, 2}, {F, 3}, {B, 2}}),
  };
  return banner;
}

}  // namespace

const Text& winBannerLine(int n) { return lines().at(static_cast<std::size_t>(n - 1)); }

int winBannerColour(int n) {
  // Two lines each of yellow, light green and light cyan.
  static constexpr std::array<int, kWinBannerLines> colours = {kYellow,     kYellow,    kLightGreen,
                                                               kLightGreen, kLightCyan, kLightCyan};
  return colours.at(static_cast<std::size_t>(n - 1));
}

}  // namespace kalbosh
