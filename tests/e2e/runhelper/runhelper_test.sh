#!/bin/bash
# Runs saves.unx with the run helper twice in one --save folder: the second
# run finds the ini value and the high score the first one saved, and the
# helper names the folder as the game's save area. A third run without
# --save starts from nothing again.
#   repo    the helper of the repository, as it is
#   alone   the standalone helper the build writes, copied with the runner
#           into a folder of its own and run from there without DISPLAY
#           and without --runner
# usage: runhelper_test.sh repo|alone GAME HELPER RUNNER
set -uo pipefail
mode="$1" game="$2" helper="$3" runner="$4"
work="$(mktemp -d /tmp/quoxel-runhelper.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

case "$mode" in
repo) run() { "$helper" --runner "$runner" "$game" --status 0 "$@"; } ;;
alone)
  mkdir "$work/bin"
  cp "$helper" "$work/bin/run-game.sh"
  cp "$runner" "$work/bin/Quoxel"
  cp "$game" "$work/game.unx"
  game="$work/game.unx"
  run() { (cd "$work/bin" && env -u DISPLAY ./run-game.sh "$game" --status 0 "$@"); } ;;
*) echo "unknown mode $mode" >&2; exit 2 ;;
esac

save="$work/saves"
# run NAME EXPECTED_LINES... [-- HELPER_OPTIONS...]
check_run() {
  local name="$1" line
  shift
  local expected=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do expected+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  run "$@" >"$work/$name.out" 2>&1 || fail "$name: the helper failed"
  for line in "${expected[@]}"; do
    grep -qxF -- "$line" "$work/$name.out" || fail "$name: missing in the output: $line"
  done
}

check_run first "runs before: 0" "best score: 0" \
  "run-game.sh: the game's saves are in $save/" -- --save "$save"
check_run second "runs before: 1" "best score: 1234" \
  "run-game.sh: the game's saves are in $save/" -- --save "$save"
[ -f "$save/progress.ini" ] && [ -f "$save/hiscore.dat" ] || fail "the save folder lacks progress.ini or hiscore.dat"
check_run unsaved "runs before: 0" "best score: 0"
grep -q "^run-game.sh: the game's saves are in .*/home/.config/RunHelperSaves/ (removed with the stage; --save DIR keeps them)\$" \
  "$work/unsaved.out" || fail "unsaved: the helper does not say where the saves went"

if [ "$failures" -gt 0 ]; then
  for name in first second unsaved; do echo "--- $name"; cat "$work/$name.out" 2>/dev/null; done
  exit 1
fi
echo "the $mode run helper kept the game's saves"
