# Sourced by play.sh and play-web.sh: a build's steps with their output kept in a log, Ninja's
# "[n/N] ..." lines shown one over the other on a single line, and on failure the whole log on
# standard error (Ninja prints the compiler's errors on its standard output) and status 1.

# build_log FILE: the log that the steps below append to, emptied.
build_log() {
  progress_log=$1
  mkdir -p "$(dirname "$progress_log")"
  : >"$progress_log"
}

# Ninja's progress lines, each written over the last and cut to the terminal's width; TITLE is
# said once before the first of them, when given.
show_progress() {
  local title=$1 width line said=""
  width=$(tput cols 2>/dev/null || echo 80)
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$progress_log"
    case $line in
      \[0/*) ;;  # the check of the source folders, made on every start
      \[*/*\]*)
        [ -n "$said" ] || { [ -z "$title" ] || echo "$title"; said=yes; }
        printf '\r\033[K%s' "${line:0:width-1}"
        ;;
    esac
  done
  [ -z "$said" ] || printf '\r\033[K'
}

build_failed() {
  cat "$progress_log" >&2
  echo "The build failed; its output is above and in $progress_log" >&2
  exit 1
}

# quietly COMMAND...: runs a step whose output only goes to the log.
quietly() { "$@" >>"$progress_log" 2>&1 || build_failed; }

# with_progress TITLE COMMAND...: runs a build step, showing its progress.
with_progress() {
  local title=$1
  shift
  "$@" 2>&1 | show_progress "$title" || build_failed
}
