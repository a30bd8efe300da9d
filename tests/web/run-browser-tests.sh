#!/usr/bin/env bash
# Builds the site with Emscripten and runs the browser tests in headless Chromium against the
# native kalbosh-headless; web_test_facts gives the glyphs and the pictures' names of the build.
#   usage: run-browser-tests.sh SOURCE WEB_BUILD HEADLESS_BIN PICTURE_DIR FACTS_BIN
set -euo pipefail
source_dir=$1 web_build=$2
export KALBOSH_HEADLESS_BIN=$3 KALBOSH_PICTURE_DIR=$4 KALBOSH_WEB_TEST_FACTS=$5
export KALBOSH_SITE_DIR=$web_build/site KALBOSH_WEB_PICTURE_DIR=$web_build/share/kalbosh
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # em++ needs acorn from there
# The normal and the sanitizer build share the site's build folder and the node modules: one run
# at a time, across ctest runs too (a ctest RESOURCE_LOCK holds only within one).
mkdir -p "$web_build"
exec 9>"$web_build/.browser-tests.lock"
flock 9
[ -f "$web_build/build.ninja" ] || emcmake cmake -S "$source_dir" -B "$web_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$web_build"
cd "$source_dir/tests/web"
[ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund
# The browsers' profiles and what Chromium keeps beside them go in a folder of this run's own,
# removed at its end whatever the browsers left there.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/kalbosh-browsers-XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
node --test --test-concurrency=1
