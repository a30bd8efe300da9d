#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs every test.
# KALBOSH_BUILD_DIR and KALBOSH_CMAKE_ARGS choose another build (the sanitizer build of CI);
# KALBOSH_CTEST_EXCLUDE, a regular expression, leaves the tests it matches out.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=${KALBOSH_BUILD_DIR:-build}
# The tests and benchmarks are asked for, since ./play.sh may have made the build without them.
cmake -S . -B "$build" -G Ninja -DKALBOSH_TESTS=ON -DKALBOSH_BENCHMARKS=ON ${KALBOSH_CMAKE_ARGS:-}
cmake --build "$build"
exclude=()
[ -n "${KALBOSH_CTEST_EXCLUDE:-}" ] && exclude=(-E "$KALBOSH_CTEST_EXCLUDE")
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "${exclude[@]}"
