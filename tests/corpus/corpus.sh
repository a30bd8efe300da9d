#!/bin/sh
# The regression corpus: refactorings of the structure and of the idle wake-ups must leave every
# headless output unchanged, so every script here must give the same standard output (NAME.out)
# and the same sound (the SHA-256 of NAME.wav in NAME.wav.sha256) from kalbosh-headless.
# Regenerate the expected files only for a deliberate change of behaviour:
#
#   tests/corpus/corpus.sh record build/hosts/headless/kalbosh-headless build/share/kalbosh \
#       build/corpus-record tests/corpus/*.script
#
# and check one script (what ctest runs) with `corpus.sh check HEADLESS PICTURES WORKDIR SCRIPT`.
# A script runs in a fresh folder holding the pictures, less those named on a "# without:" line.
set -eu

usage() {
  echo "usage: $0 check|record HEADLESS PICTURES WORKDIR SCRIPT..." >&2
  exit 2
}
[ $# -ge 5 ] || usage
mode=$1 headless=$2 pictures=$3 work=$4
shift 4
case $mode in check | record) ;; *) usage ;; esac

absolute() { (cd "$(dirname "$1")" && printf '%s/%s\n' "$(pwd)" "$(basename "$1")"); }
headless=$(absolute "$headless")

failed=0
for script in "$@"; do
  script=$(absolute "$script")
  name=$(basename "$script" .script)
  expected=${script%.script}
  run=$work/$name
  rm -rf "$run"
  mkdir -p "$run"
  cp "$pictures"/* "$run"/
  for picture in $(sed -n 's/^# without: *//p' "$script"); do rm -f "$run/$picture"; done

  status=0
  (cd "$run" && "$headless" --pictures "$run" "$script" >stdout 2>stderr) || status=$?
  if [ "$status" -ne 0 ] || [ ! -f "$run/$name.wav" ]; then
    echo "$name: exit status $status, no $name.wav" >&2
    cat "$run/stderr" >&2
    failed=1
    continue
  fi
  hash=$(cd "$run" && sha256sum "$name.wav")

  if [ "$mode" = record ]; then
    cp "$run/stdout" "$expected.out"
    printf '%s\n' "$hash" >"$expected.wav.sha256"
    echo "$name: recorded"
    continue
  fi
  if ! cmp -s "$expected.out" "$run/stdout"; then
    echo "$name: standard output differs (diff $expected.out $run/stdout):" >&2
    diff "$expected.out" "$run/stdout" | head -20 >&2 || true
    failed=1
  fi
  if [ "$hash" != "$(cat "$expected.wav.sha256")" ]; then
    echo "$name: $name.wav differs: $hash, expected $(cat "$expected.wav.sha256")" >&2
    failed=1
  fi
done
exit $failed
