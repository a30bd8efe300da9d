#!/usr/bin/env bash
# Fails, naming the files, when clang-format 14 (the one Debian ships) would change any tracked
# C++ source or header. Run from anywhere; `clang-format -i FILE` fixes a file it names.
set -euo pipefail
cd "$(dirname "$0")/.."

format=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    format=$candidate
    break
  fi
done
if [ -z "$format" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: clang-format-14" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang-format-14 >/dev/null
  format=clang-format-14
fi

changed=()
while IFS= read -r -d '' file; do
  "$format" --style=file "$file" | cmp -s - "$file" || changed+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')

if [ ${#changed[@]} -gt 0 ]; then
  echo "clang-format 14 would change these files:" >&2
  printf '  %s\n' "${changed[@]}" >&2
  exit 1
fi
