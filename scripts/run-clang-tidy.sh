#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the project's own C++ sources as a build compiled them, in
# parallel; fails, listing the findings, when it finds anything.
#   scripts/run-clang-tidy.sh [BUILD_DIR]     (default build; it needs compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tidy=""
for candidate in clang-tidy-14 clang-tidy; do
  command -v "$candidate" >/dev/null && tidy=$candidate && break
done
[ -n "$tidy" ] || { echo "run-clang-tidy.sh: clang-tidy is needed (scripts/install-deps.sh test)" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "run-clang-tidy.sh: no $build/compile_commands.json" >&2; exit 2; }
# The sources the build compiled that are the project's own: not generated ones, not the header
# checks of the build tree.
root=$(pwd)
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$root" <<'PY'
import json, os, sys
root = sys.argv[2] + "/"
seen = set()
for entry in json.load(open(sys.argv[1])):
    f = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if f.startswith(root) and f.endswith(".cpp") and "/build" not in f[len(root) - 1:] and f not in seen:
        seen.add(f)
        print(f)
PY
)
echo "clang-tidy: ${#sources[@]} sources"
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet --extra-arg=-w --extra-arg=-Wno-unknown-warning-option 2>/dev/null >"$build/clang-tidy.log" || true
if grep -q "warning:\|error:" "$build/clang-tidy.log"; then
  grep -A3 "warning:\|error:" "$build/clang-tidy.log"
  echo "clang-tidy: $(grep -c 'warning:\|error:' "$build/clang-tidy.log") findings" >&2
  exit 1
fi
echo "clang-tidy: clean"
