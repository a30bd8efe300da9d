// The record file: one game counted (lock, read, count, whole write, fsync of the file and the
// folder, rename), the same with two writers taking turns, and what the game's thread spends
// handing a game to the writer thread (which is all it ever waits for).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/record/record_file.h"
#include "platform/record/record_writer.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

PlayedGame wonOnThree() {
  PlayedGame game;
  game.outcome = GameOutcome::won;
  game.rows = {RowMarks{}, RowMarks{}, RowMarks{}};
  game.rows.back().fill(LetterMark::green);
  return game;
}

void BM_CountIntoRecordFile(benchmark::State& state) {
  testing::TempDir dir;
  const PlayedGame game = wonOnThree();
  RecordFileResult result;
  std::string error;
  for (auto _ : state)
    if (!countIntoRecordFile(dir / "record", game, result, error)) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_CountIntoRecordFile)->Unit(benchmark::kMillisecond);

void BM_CountIntoRecordFileTwoWriters(benchmark::State& state) {
  static const testing::TempDir dir;  // one file for both, made before either starts
  const PlayedGame game = wonOnThree();
  RecordFileResult result;
  std::string error;
  for (auto _ : state) countIntoRecordFile(dir / "record", game, result, error);
}
BENCHMARK(BM_CountIntoRecordFileTwoWriters)->Threads(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's side of a game's end: post() with the writer thread busy on the file.
void BM_PostToTheWriter(benchmark::State& state) {
  testing::TempDir dir;
  RecordWriter writer(dir / "record");
  const PlayedGame game = wonOnThree();
  for (auto _ : state) writer.post(game);
  writer.finish();
}
BENCHMARK(BM_PostToTheWriter)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace kalbosh

BENCHMARK_MAIN();
