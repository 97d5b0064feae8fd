#!/bin/bash
# Runs one case end to end: a case file is a game source split by lines
# "#=== NAME" into games that share the text before the first such line.
# Each game is built with gamebuild and run by the runner; what the runner
# printed while the game's code ran (between "Script_Prepare() " and
# "TimeLine_Prepare() ": the code's own lines and any error report) and the
# exit status are compared with the expected file ("=== NAME", lines,
# "exit status N" per game).
#
# usage: run_case.sh GAMEBUILD RUNNER CASE.game CASE.expected
set -uo pipefail
gamebuild="$1" runner="$2" case_file="$3" expected="$4"

work="$(mktemp -d /tmp/quoxel-objmodel-case.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stage/assets" "$work/stage/home" "$work/stage/cache"
# The runner finds its game beside its own executable: copy it there.
cp "$runner" "$work/stage/Quoxel"
export HOME="$work/stage/home" XDG_CACHE_HOME="$work/stage/cache"

awk -v dir="$work" '
  /^#=== / { name = substr($0, 6); names[++n] = name; next }
  n == 0 { prelude = prelude $0 "\n"; next }
  { body[n] = body[n] $0 "\n" }
  END {
    if (n == 0) { names[1] = ""; n = 1 }
    for (i = 1; i <= n; i++) {
      file = sprintf("%s/game%03d.game", dir, i)
      printf "%s%s", prelude, body[i] > file
      close(file)
      print names[i] > (dir "/names")
    }
  }' "$case_file"

actual="$work/actual"
: > "$actual"
i=0
while IFS= read -r name; do
  i=$((i + 1))
  game="$(printf '%s/game%03d.game' "$work" "$i")"
  if [ -n "$name" ]; then echo "=== $name" >> "$actual"; fi
  if ! "$gamebuild" "$game" -o "$work/stage/assets/game.unx" 2> "$work/build.err"; then
    echo "gamebuild failed:" >> "$actual"
    sed "s|$work/||" "$work/build.err" >> "$actual"
    continue
  fi
  launch=("$work/stage/Quoxel" -headless)
  if [ -z "${DISPLAY:-}" ]; then launch=(xvfb-run -a "${launch[@]}"); fi
  timeout 120 "${launch[@]}" > "$work/output" 2>&1 < /dev/null
  status=$?
  awk '/^TimeLine_Prepare\(\) $/ { exit } started { print } /^Script_Prepare\(\) $/ { started = 1 }' \
    "$work/output" >> "$actual"
  echo "exit status $status" >> "$actual"
done < "$work/names"

if ! diff -u "$expected" "$actual"; then
  echo "run_case.sh: the output of $case_file differs from $expected" >&2
  exit 1
fi
