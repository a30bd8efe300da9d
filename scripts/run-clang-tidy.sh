#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the project's own C++ sources as a build compiled them, in
# parallel; fails, listing the findings, when it finds anything.
#   scripts/run-clang-tidy.sh [BUILD_DIR [FOLDER]]
# BUILD_DIR: default build; it needs compile_commands.json. FOLDER: only the sources under it (CI:
# build-fuzz fuzz, the fuzz targets, which only the clang build of the fuzzers compiles).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
folder=${2:-}
tidy=""
for candidate in clang-tidy-14 clang-tidy; do
  command -v "$candidate" >/dev/null && tidy=$candidate && break
done
if [ -z "$tidy" ]; then
  ./scripts/install-deps.sh test
  tidy=clang-tidy
fi
[ -f "$build/compile_commands.json" ] || { echo "run-clang-tidy.sh: no $build/compile_commands.json" >&2; exit 2; }
# The sources the build compiled that are the project's own: not generated ones, not the header
# checks of the build tree.
root=$(pwd)
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$root" "$folder" <<'PY'
import json, os, sys
root = sys.argv[2] + "/"
wanted = root + sys.argv[3].strip("/") + "/" if sys.argv[3] else root
seen = set()
for entry in json.load(open(sys.argv[1])):
    f = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if f.startswith(wanted) and f.endswith(".cpp") and "/build" not in f[len(root) - 1:] and f not in seen:
        seen.add(f)
        print(f)
PY
)
echo "clang-tidy: ${#sources[@]} sources"
# Findings go to the log; clang-tidy's own chatter ("N warnings generated") to another. xargs
# gives 123 when a run found something, anything else but 0 when clang-tidy could not run.
status=0
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet --extra-arg=-w --extra-arg=-Wno-unknown-warning-option \
    >"$build/clang-tidy.log" 2>"$build/clang-tidy.stderr" || status=$?
if grep -q "warning:\|error:" "$build/clang-tidy.log"; then
  grep -A3 "warning:\|error:" "$build/clang-tidy.log"
  echo "clang-tidy: $(grep -c 'warning:\|error:' "$build/clang-tidy.log") findings" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  grep -v "warnings\? generated\|^Suppressed\|^Use -header-filter\|NOLINT" "$build/clang-tidy.stderr" | sort -u >&2 || true
  echo "clang-tidy: failed to run (status $status)" >&2
  exit 1
fi
echo "clang-tidy: clean"
