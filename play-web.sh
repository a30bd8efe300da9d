#!/usr/bin/env bash
# Installs what the site needs, builds it and serves it on 127.0.0.1 (port 8437, or the next free
# one) until interrupted. The first build says so and shows its progress on one line; a failed
# one shows its errors and ends with status 1. KALBOSH_WEB_BUILD_DIR chooses another build folder
# than build-web/.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh play web
. scripts/build-progress.sh
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # em++ needs acorn from there
build=${KALBOSH_WEB_BUILD_DIR:-build-web}
first=""
[ -f "$build/build.ninja" ] || first=yes
build_log "$build/play-web-build.log"
if [ -n "$first" ]; then
  echo "Building the Kalbosh site, first start only"
  quietly emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
with_progress "$([ -n "$first" ] || echo "Building the Kalbosh site")" cmake --build "$build"
port=8437
until python3 -c "import socket, sys; socket.socket().bind(('127.0.0.1', int(sys.argv[1])))" "$port" 2>/dev/null; do
  port=$((port + 1))
done
echo "Kalbosh: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/site"
