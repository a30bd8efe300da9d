#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and runs each for a
# short time on its seed corpus (fuzz/corpus/<target>). A crash, a sanitizer report or a hang
# fails the run and leaves its input in the build folder's crashes/.
# FUZZ_SECONDS: seconds per target (default 15). KALBOSH_FUZZ_BUILD_DIR: the build folder.
# KALBOSH_CMAKE_ARGS: more arguments to cmake (CI: the warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-15}
build=${KALBOSH_FUZZ_BUILD_DIR:-build-fuzz}
targets=(key_decoder_fuzz memory_image_fuzz script_fuzz)
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALBOSH_SANITIZE=ON -DKALBOSH_FUZZ=ON -DKALBOSH_BENCHMARKS=OFF ${KALBOSH_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target "${targets[@]}"
mkdir -p "$build/crashes"
for target in "${targets[@]}"; do
  # New inputs go to the first folder, so the committed corpus stays as it is.
  found="$build/corpus/$target"
  mkdir -p "$found"
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$build/crashes/$target-")
  dict="fuzz/${target%_fuzz}.dict"
  [ -f "$dict" ] && options+=(-dict="$dict")
  [ "$target" = memory_image_fuzz ] && options+=(-max_len=8192)
  echo "== $target, ${seconds}s" >&2
  "$build/fuzz/$target" "${options[@]}" "$found" "fuzz/corpus/$target"
done
