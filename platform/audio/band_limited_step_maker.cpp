// kalbosh-step-table-maker FILE: writes the band-limited step table, worked out from its formula,
// as a C++ source of constants. Run by the build; the values are written exactly (hex floats).

#include <cstdio>

#include "platform/audio/band_limited_step.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kalbosh-step-table-maker FILE\n");
    return 2;
  }
  const auto table = kalbosh::computeBandLimitedStepTable();
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Written by kalbosh-step-table-maker from the formula in band_limited_step.cpp.\n"
               "#include \"platform/audio/band_limited_step.h\"\n\n"
               "namespace kalbosh {\nnamespace {\n\n"
               "constexpr std::array<StepPhase, kStepPhases> kTable{{\n");
  for (const kalbosh::StepPhase& phase : table) {
    std::fprintf(out, "    {{");
    for (double tap : phase) std::fprintf(out, "%a,", tap);
    std::fprintf(out, "}},\n");
  }
  std::fprintf(out,
               "}};\n\n}  // namespace\n\n"
               "const std::array<StepPhase, kStepPhases>& bandLimitedStepTable() { return kTable; }\n\n"
               "}  // namespace kalbosh\n");
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
