#!/usr/bin/env bash
# Installs what the build needs, builds the site and serves it on 127.0.0.1 (port 8437, or the
# next free one) until interrupted.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # em++ needs acorn from there
[ -f build-web/build.ninja ] || emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web >/dev/null
port=8437
until python3 -c "import socket, sys; socket.socket().bind(('127.0.0.1', int(sys.argv[1])))" "$port" 2>/dev/null; do
  port=$((port + 1))
done
echo "Kalbosh: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
