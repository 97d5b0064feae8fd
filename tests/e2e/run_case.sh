#!/bin/bash
# Runs one test case end to end: builds each game of the case file with
# gamebuild, runs the runner on it and compares what the game's code printed
# and the runner's exit status with the expected file. What the game prints
# is the runner's output between "Script_Prepare() " and "TimeLine_Prepare() "
# (the global scripts), and from "About to startroom" to the shutdown's first
# line "Script_Free called ..." (the events of every frame, and the room and
# game end), without the runner's main-loop banner.
#
# A game must end itself (game_end); one that is still running after
# QX_CASE_TIMEOUT seconds (default 120: a game's start-up alone can take
# twenty on a busy machine) is stopped and its status is 124.
#
# A case file is a game source; lines "#=== NAME" split it into several
# games that share the text before the first such line. The expected file
# holds, per game, "=== NAME", the printed lines and "exit status N".
#
# The builder writes each game as the stage's assets/game.unx, with its
# debug-information file assets/game.zzdebug beside it, where the runner
# looks for it: errors name the case file's line and its text.
#
# Files the games leave in the save area can be compared byte for byte: a
# file CASE.saved beside the case lists "PATH BYTES" lines (PATH under the
# save area's home, BYTES a file beside the case); after each game a line
# "saved PATH: same" or "saved PATH: differs" (or "missing") is added.
#
# Files a case's games read from the bundle are listed in CASE.assets beside
# the case, one "SOURCE NAME" line each (SOURCE absolute, or relative to the
# case): SOURCE is copied into the stage's assets/ as NAME. A JSON
# description named as a ".zzs" file is written as that vector sprite file
# by zzsbuild (beside gamebuild).
#
# Lines whose presence depends on the machine's speed or on a library's own
# log can be left out: a file CASE.ignore beside the case lists extended
# regular expressions, one a line, and output lines matching one are dropped.
#
# A file CASE.args beside the case holds more runner arguments (words on
# one line). A script CASE.check.py beside the case runs after each game
# with the save area's home as its argument; what it prints is added to
# the output.
#
# QX_CASE_RUNNER_PRELOAD names libraries preloaded into the runner alone
# (not the builder or the comparing tools).
#
# QX_CASE_FILTER, a sed script, is applied to the output before it is
# compared: for lines that carry times or other values no run repeats.
#
# usage: run_case.sh GAMEBUILD RUNNER CASE.game CASE.expected
set -uo pipefail
gamebuild="$1" runner="$2" case_file="$3" expected="$4"

work="$(mktemp -d /tmp/quoxel-case.XXXXXX)"
# One private X server serves every game of the case, even when a display
# is set: another program's window on a shared one covers or uncovers the
# game's, and each exposure runs a frame of the game.
# QX_CASE_DISPLAY names a server the caller started for this case alone
# instead (the network cases start theirs outside their namespace).
. "$(dirname "$0")/../../scripts/xvfb.sh"
trap 'xvfb_stop_all; rm -rf "$work"' EXIT
if [ -n "${QX_CASE_DISPLAY:-}" ]; then
  export DISPLAY="$QX_CASE_DISPLAY"
else
  xvfb_start || exit 1
fi
mkdir -p "$work/stage/assets" "$work/stage/home" "$work/stage/cache"
cp "$runner" "$work/stage/Quoxel"
launch=("$work/stage/Quoxel")
[ -z "${QX_CASE_RUNNER_PRELOAD:-}" ] || launch=(env "LD_PRELOAD=$QX_CASE_RUNNER_PRELOAD" "$work/stage/Quoxel")
export HOME="$work/stage/home" XDG_CACHE_HOME="$work/stage/cache"
extra_args=()
if [ -f "${case_file%.game}.args" ]; then read -r -a extra_args < "${case_file%.game}.args"; fi
check="${case_file%.game}.check.py"
assets="${case_file%.game}.assets"
if [ -f "$assets" ]; then
  while read -r source name; do
    [ -n "$source" ] || continue
    case "$source" in /*) ;; *) source="$(dirname "$case_file")/$source" ;; esac
    case "$source:$name" in
      *.json:*.zzs) "$(dirname "$gamebuild")/zzsbuild" "$source" -o "$work/stage/assets/$name" || exit 1 ;;
      *) cp "$source" "$work/stage/assets/$name" || exit 1 ;;
    esac
  done < "$assets"
fi

# Split the case file into its games. Each game's body keeps its line
# numbers in the case file (blank lines stand for the text of the games
# before it), so that the lines the runner reports are the case file's.
awk -v dir="$work" '
  /^#=== / { name = substr($0, 6); names[++n] = name; skip[n] = NR - preludeLines; next }
  n == 0 { prelude = prelude $0 "\n"; preludeLines = NR; next }
  { body[n] = body[n] $0 "\n" }
  END {
    if (n == 0) { names[1] = ""; n = 1 }
    for (i = 1; i <= n; i++) {
      file = sprintf("%s/game%03d.game", dir, i)
      gap = ""
      for (j = 0; j < skip[i]; j++) gap = gap "\n"
      printf "%s%s%s", prelude, gap, body[i] > file
      close(file)
      print names[i] > (dir "/names")
    }
  }' "$case_file"

# Files the games name by relative path (texture pages, embedded skeleton
# texts) lie beside the case.
find "$(dirname "$case_file")" -maxdepth 1 \( -name '*.png' -o -name '*.qoif' -o -name '*.gif' -o -name '*.jpg' \
  -o -name '*.atlas' -o -name '*.json' \) \
  -exec cp {} "$work/" \;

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
  timeout -k 2 "${QX_CASE_TIMEOUT:-120}" "${launch[@]}" -headless "${extra_args[@]}" > "$work/output" 2>&1 < /dev/null
  status=$?
  awk '
    /^TimeLine_Prepare\(\) $/ { globals = 0 }
    /^Script_Free called / { frames = 0 }
    /^Damaged game file: / { print }
    globals { print }
    /^Done g_EffectsManager.Init\(\)$/ { restart = 1 }
    /^Done RenderStateManager$/ { restart = 1 }
    frames && !restart && !/^\*+\.$/ && !/^Entering main loop\.$/ { print }
    /^About to startroom$/ { restart = 0 }
    /^Script_Prepare\(\) $/ { globals = 1 }
    /^About to startroom$/ { frames = 1 }' "$work/output" >> "$actual"
  echo "exit status $status" >> "$actual"
  if [ -f "$check" ]; then python3 "$check" "$HOME" >> "$actual" 2>&1; fi
  saved="${case_file%.game}.saved"
  if [ -f "$saved" ]; then
    while read -r path bytes; do
      [ -n "$path" ] || continue
      if [ ! -f "$work/stage/home/$path" ]; then
        echo "saved $path: missing" >> "$actual"
      elif cmp -s "$work/stage/home/$path" "$(dirname "$case_file")/$bytes"; then
        echo "saved $path: same" >> "$actual"
      else
        echo "saved $path: differs" >> "$actual"
      fi
    done < "$saved"
  fi
done < "$work/names"

# The case's temporary directory (in paths the runner logs) reads as <case>.
sed -i "s|$work/|<case>/|g" "$actual"
ignore="${case_file%.game}.ignore"
if [ -f "$ignore" ]; then
  grep -v -E -f "$ignore" "$actual" > "$work/kept" || true
  mv "$work/kept" "$actual"
fi
[ -z "${QX_CASE_FILTER:-}" ] || sed -i "$QX_CASE_FILTER" "$actual"
if ! diff -u "$expected" "$actual"; then
  echo "run_case.sh: the output of $case_file differs from $expected" >&2
  exit 1
fi
