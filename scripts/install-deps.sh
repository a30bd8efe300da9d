#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, where they are missing, without the archive's
# recommended extras; when all of them are there it calls no package tool at all.
#
#   scripts/install-deps.sh [play] [web] [package] [test]      (no purpose: all of them)
#
# play: build the programs and play in a terminal (./play.sh), and in a window where SDL2's
# development files (libsdl2-dev) are installed; web: build and serve the browser site
# (./play-web.sh, with play); package: make the Debian package; test: everything the tests,
# benchmarks and fuzzers use besides, the window's SDL2, an X server to show it in and a window
# manager for its full screen among them (./test.sh and CI, with all the others).
set -euo pipefail

# One list a purpose: a package that something new needs goes into the list of its purpose.
play=(cmake ninja-build g++)
web=(emscripten node-acorn python3)
package=(dpkg-dev)
test=(libgtest-dev libgmock-dev libbenchmark-dev clang clang-tidy tmux pulseaudio pulseaudio-utils
      python3 python3-fonttools python3-pyte screen chromium fonts-pc lintian desktop-file-utils appstream
      libsdl2-dev xvfb xdotool imagemagick openbox)
# The sound library, opened at run time, under its name before Debian 13 and from it on: either
# installed will do.
sound_library=(libasound2t64 libasound2)

[ $# -gt 0 ] || set -- play web package test
wanted=()
sound=""
npm=""
for purpose in "$@"; do
  case $purpose in
    play) wanted+=("${play[@]}"); sound=yes ;;
    web) wanted+=("${play[@]}" "${web[@]}"); sound=yes; npm=yes ;;  # npm: the site's minifier
    package) wanted+=("${package[@]}") ;;
    # The tests build and play everything, the site and the package among them.
    test) wanted+=("${play[@]}" "${web[@]}" "${package[@]}" "${test[@]}"); sound=yes; npm=yes ;;
    *) echo "install-deps.sh: unknown purpose '$purpose' (play, web, package or test)" >&2; exit 2 ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# Whether the package archive offers the package itself (not only another that provides it).
offered() { apt-cache policy "$1" 2>/dev/null | grep -q '^ *Candidate: [^(]'; }

missing=()
for p in "${wanted[@]}"; do
  case " ${missing[*]} " in *" $p "*) continue ;; esac
  installed "$p" || missing+=("$p")
done
# npm may come with a nodejs of its own rather than as a package
[ -z "$npm" ] || command -v npm >/dev/null || missing+=(npm)
have_sound=""
for p in "${sound_library[@]}"; do
  installed "$p" && have_sound=yes
done
[ -n "$sound" ] || have_sound=yes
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
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
