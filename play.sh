#!/usr/bin/env bash
# Installs what the build needs, builds the game and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build >/dev/null
cd build/share/kalbosh
exec ../../kalbosh "$@"
