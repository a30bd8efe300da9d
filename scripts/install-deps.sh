#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where they are missing.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev tmux dpkg-dev clang pulseaudio pulseaudio-utils
          python3 python3-fonttools emscripten node-acorn chromium fonts-pc)
# The sound library, under its name before Debian 13 and from it on: either installed will do.
sound_library=(libasound2t64 libasound2)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# Whether the package archive offers the package itself (not only another that provides it).
offered() { apt-cache policy "$1" 2>/dev/null | grep -q '^ *Candidate: [^(]'; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
# npm may come with a nodejs of its own rather than as a package
command -v npm >/dev/null || missing+=(npm)
have_sound=""
for p in "${sound_library[@]}"; do
  installed "$p" && have_sound=yes
done
[ ${#missing[@]} -eq 0 ] && [ -n "$have_sound" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
if [ -z "$have_sound" ]; then
  # Asked after the update, so that the archive's names are known.
  pick=""
  for p in "${sound_library[@]}"; do
    if [ -z "$pick" ] && offered "$p"; then pick=$p; fi
  done
  missing+=("${pick:-libasound2}")
fi
echo "Installing: ${missing[*]}" >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
