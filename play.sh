#!/usr/bin/env bash
# Installs what the build needs, builds the game and starts it in this terminal. The first start
# says what it is doing and shows the build's progress on one line; later ones start at once.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
log=build/play-build.log
first=""
[ -f build/build.ninja ] || first=yes
mkdir -p build
# Ninja's "[n/N] ..." lines, each written over the last and cut to the terminal's width.
progress() {
  local width line said=""
  width=$(tput cols 2>/dev/null || echo 80)
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    case $line in
      \[0/*) ;;  # the check of the source folders, made on every start
      \[*/*\]*)
        [ -n "$said" ] || { [ -n "$first" ] || echo "Building Kalbosh"; said=yes; }
        printf '\r\033[K%s' "${line:0:width-1}"
        ;;
    esac
  done
  [ -z "$said" ] || printf '\r\033[K'
}
: >"$log"
if [ -n "$first" ]; then
  echo "Building Kalbosh, first start only"
  cmake -S . -B build -G Ninja >>"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
# Only the game and its pictures: the tests and benchmarks are for ./test.sh.
cmake --build build --target kalbosh kalbosh_pictures 2>&1 | progress || { cat "$log" >&2; exit 1; }
exec build/kalbosh "$@"
