#!/bin/bash
# The debug-information file beside a game, damaged: a file that cannot be
# read as a whole is ignored, and the game runs to its error, which then names
# no line; the four container bytes are not checked, so a file that differs
# only there still gives the line.
# usage: damaged_debug_file.sh GAMEBUILD RUNNER GAME  (GAME fails at line 10)
set -uo pipefail
gamebuild="$1" runner="$2" game="$3"
work="$(mktemp -d /tmp/quoxel-debug-file.XXXXXX)"
. "$(dirname "$0")/../../../scripts/xvfb.sh"
trap 'xvfb_stop_all; rm -rf "$work"' EXIT
xvfb_start || exit 1
mkdir -p "$work/stage/assets" "$work/stage/home" "$work/stage/cache"
cp "$runner" "$work/stage/Quoxel"
"$gamebuild" "$game" -o "$work/stage/assets/game.unx" || exit 1
debug="$work/stage/assets/game.zzdebug"
cp "$debug" "$work/intact.zzdebug" || { echo "damaged_debug_file.sh: the builder wrote no $debug" >&2; exit 1; }
size=$(stat -c %s "$work/intact.zzdebug")

# Writes the bytes given as \x escapes at an offset of the debug file.
poke() { printf "$2" | dd of="$debug" bs=1 seek="$1" conv=notrunc status=none; }

with_line=" at qxn_Object_obj_player_create (line 10) -     add.v.v"
without_line="at qxn_Object_obj_player_create"
failed=0
check() {   # NAME EXPECTED-LINE: runs the game with the debug file as it is now
  HOME="$work/stage/home" XDG_CACHE_HOME="$work/stage/cache" \
    timeout -k 2 120 "$work/stage/Quoxel" -headless > "$work/output" 2>&1 < /dev/null
  status=$?
  if [ "$status" != 1 ] || ! grep -qxF -- "$2" "$work/output"; then
    echo "damaged_debug_file.sh: $1: status $status (expected 1), no line '$2' in:" >&2
    grep -A3 "Execution Error" "$work/output" >&2
    failed=1
  fi
}

cp "$work/intact.zzdebug" "$debug"; check "intact" "$with_line"
cp "$work/intact.zzdebug" "$debug"; truncate -s $((size - 4)) "$debug"; check "four bytes cut off" "$without_line"
cp "$work/intact.zzdebug" "$debug"; truncate -s 6 "$debug"; check "shorter than a container head" "$without_line"
: > "$debug"; check "empty" "$without_line"
cp "$work/intact.zzdebug" "$debug"; poke 4 '\xff\xff\xff\x7f'; check "container size too large" "$without_line"
cp "$work/intact.zzdebug" "$debug"; poke 12 '\xff\xff\xff\x7f'; check "first chunk running past the end" "$without_line"
cp "$work/intact.zzdebug" "$debug"; poke 0 'XXXX'; check "container bytes not FORM" "$with_line"
exit $failed
