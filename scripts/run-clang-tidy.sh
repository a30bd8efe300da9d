#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the project's own C++ sources as a build compiled them, in
# parallel; fails, listing the findings, when it finds anything.
#   scripts/run-clang-tidy.sh [--except OTHER_BUILD] [BUILD_DIR [FOLDER]]
# BUILD_DIR: default build; it needs compile_commands.json. FOLDER: only the sources under it (CI:
# build-fuzz fuzz, the fuzz targets, which only the clang build of the fuzzers compiles).
# --except OTHER_BUILD: only the sources that OTHER_BUILD does not compile (CI: --except build
# build-web, what only Emscripten compiles). An Emscripten build (emcmake) is read as em++
# compiles it: for Emscripten's target, with its system headers.
set -euo pipefail
cd "$(dirname "$0")/.."
except=""
if [ "${1:-}" = "--except" ]; then
  except=${2:?run-clang-tidy.sh: --except needs a build folder}
  shift 2
  [ -f "$except/compile_commands.json" ] || { echo "run-clang-tidy.sh: no $except/compile_commands.json" >&2; exit 2; }
fi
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
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$root" "$folder" "$except" <<'PY'
import json, os, sys
root = sys.argv[2] + "/"
wanted = root + sys.argv[3].strip("/") + "/" if sys.argv[3] else root
def compiled(commands):
    return [os.path.realpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(commands))]
seen = set(compiled(sys.argv[4] + "/compile_commands.json")) if sys.argv[4] else set()
for f in compiled(sys.argv[1]):
    if f.startswith(wanted) and f.endswith(".cpp") and "/build" not in f[len(root) - 1:] and f not in seen:
        seen.add(f)
        print(f)
PY
)
# None would be a wrong folder or build, not a clean one.
[ ${#sources[@]} -gt 0 ] || { echo "run-clang-tidy.sh: no sources of the project's own in $build" >&2; exit 2; }
echo "clang-tidy: ${#sources[@]} sources${except:+ that $except does not compile}"
# em++ names the target and Emscripten's system headers to its clang itself; clang-tidy, reading
# its commands, is given them here. Without them <emscripten.h> is not found, and the host's
# headers would stand in for Emscripten's.
target=()
if grep -q '"command": "[^" ]*/em++ ' "$build/compile_commands.json"; then
  for flag in $(em++ --cflags); do target+=(--extra-arg-before="$flag"); done
  [ ${#target[@]} -gt 0 ] || { echo "run-clang-tidy.sh: em++ --cflags gave nothing" >&2; exit 2; }
fi
# Up to 4 sources a run, fewer where there are few, so that every core has some.
cores=$(nproc)
per_run=$(((${#sources[@]} + cores - 1) / cores))
[ "$per_run" -le 4 ] || per_run=4
# Findings go to the log; clang-tidy's own chatter ("N warnings generated") to another. xargs
# gives 123 when a run found something, anything else but 0 when clang-tidy could not run.
status=0
printf '%s\n' "${sources[@]}" |
  xargs -P "$cores" -n "$per_run" "$tidy" -p "$build" --quiet "${target[@]}" --extra-arg=-w \
    --extra-arg=-Wno-unknown-warning-option \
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
