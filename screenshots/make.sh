#!/usr/bin/env bash
# Makes the README's screenshots from the scripts here with the built kalbosh-headless.
#   screenshots/make.sh [BUILD]   (BUILD defaults to build/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
cd "$build/share/kalbosh"  # where the pictures are
for script in "$here"/*.script; do
  name="$(basename "$script" .script)"
  sed "s|^png .*|png $here/$name.png|" "$script" | "$build/hosts/headless/kalbosh-headless" - >/dev/null
done
