#!/usr/bin/env bash
# Installs what playing needs, builds the programs with their pictures and manual pages (what an
# install takes; the tests are for ./test.sh) and starts the game in this terminal, handing it
# the arguments. The first start says what it is doing and shows the build's progress on one
# line; later ones start at once. KALBOSH_BUILD_DIR chooses another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh play
. scripts/build-progress.sh
build=${KALBOSH_BUILD_DIR:-build}
first=""
[ -f "$build/build.ninja" ] || first=yes
build_log "$build/play-build.log"
if [ -n "$first" ]; then
  echo "Building Kalbosh, first start only"
  quietly cmake -S . -B "$build" -G Ninja -DKALBOSH_TESTS=OFF -DKALBOSH_BENCHMARKS=OFF
fi
with_progress "$([ -n "$first" ] || echo "Building Kalbosh")" cmake --build "$build" --target kalbosh_installed
exec "$build/kalbosh" "$@"
